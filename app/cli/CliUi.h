// What torvex4-cli tells its user: every message of the core goes to
// standard error as "torvex4-cli: FILE: message", FILE being the file the
// message is about, or else the file the command is working on.
#pragma once

#include "core/UserInterface.h"

#include <string>

class CliUi final : public UserInterface {
  public:
    CliUi();
    ~CliUi() override;
    CliUi(const CliUi&) = delete;
    CliUi& operator=(const CliUi&) = delete;

    // The file named in the messages that follow.
    void SetFile(const std::string& file) { file_ = file; }
    void SetBackupWanted(bool wanted) { backup_ = wanted; }

    using UserInterface::ShowMessage;
    // Names the message's own file, else the current one.
    void ShowMessage(MessageType type, const std::string& text, const std::string& path) override;
    // An IoError names the file it happened on; others get the current file.
    void ShowError(const std::exception& error) override;
    bool BackupWanted() override { return backup_; }
    // No status line, no cursor, and no question: a script cannot answer.

  private:
    // "torvex4-cli: FILE: text" (or "torvex4-cli: text" with no file).
    void Report(const std::string& file, const std::string& text);

    std::string file_;
    bool backup_ = false;
    UserInterface* previous_;
};

// Prints line and a line break to standard output; a console shows any letters in it (a file
// name, say) as they are. False when the write failed.
bool PrintResultLine(const std::string& line);
