// What the batch insertion tells its user. There is no window: on POSIX every
// text goes to standard error; a Windows build shows message boxes.
#pragma once

#include "core/UserInterface.h"

#include <string>

// text as it names file: "FILE: text", unless text starts with the file's
// name already (a message that names it itself); text alone without a file.
std::string NamingTheFile(const std::string& file, const std::string& text);

// Every message names the file it is about, or else the track file.
class BatchUi final : public UserInterface {
  public:
    // The file a message or an error without a file of its own is about (the
    // track file).
    void SetFile(const std::string& file) { file_ = file; }
    using UserInterface::ShowMessage;
    void ShowMessage(MessageType type, const std::string& text, const std::string& path) override;
    // The runtime's exception report: class, module, address, message.
    void ShowError(const std::exception& error) override;
    void ShowUsage();

  private:
    std::string file_;
};
