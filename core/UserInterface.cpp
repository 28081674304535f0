/*
 * Holds the user interface the core talks to behind Ui(). The default is a silent implementation
 * that shows nothing, and the optional questions have default answers. SetUi swaps the current
 * pointer, never leaves it null, and reports the silent default as nullptr.
 */
#include "core/UserInterface.h"

#include "core/base/Messages.h"
#include "core/base/Refusal.h"

namespace {

// Both messages and errors are dropped; the using declaration keeps the form without a path
// callable on this class.
class SilentUi final : public UserInterface {
  public:
    using UserInterface::ShowMessage;
    void ShowMessage(MessageType, const std::string&, const std::string&) override {}
    void ShowError(const std::exception&) override {}
};

SilentUi silent;
UserInterface* current = &silent;

} // namespace

// The refusal's message and path go to the virtual ShowMessage as an error.
void UserInterface::ShowRefusal(const Refusal& refusal) {
    ShowMessage(MessageType::Error, refusal.Message(), refusal.Path());
}

const char* CaptionFor(MessageType type) {
    switch (type) {
    case MessageType::Error:
        return msg::kCaptionError;
    case MessageType::Warning:
        return msg::kCaptionWarning;
    case MessageType::Information:
        return msg::kCaptionInformation;
    // Plain leaves the switch and gets the application title, as does any value outside the enum.
    case MessageType::Plain:
        break;
    }
    return msg::kAppTitle;
}

std::string UserInterface::AskText(const std::string&, const std::string&,
                                   const std::string& initial) {
    // The default counts as cancelled, so the initial text comes back unchanged.
    return initial;
}

std::optional<std::string> UserInterface::AskSaveFileName(const std::string&, const std::string&,
                                                          const std::string&) {
    return std::nullopt;
}

UserInterface& Ui() {
    return *current;
}

UserInterface* SetUi(UserInterface* ui) {
    UserInterface* previous = current;
    current = ui != nullptr ? ui : &silent;
    // The silent default is given back as nullptr, so handing the result back to SetUi reinstalls
    // whatever was current. The first SetUi(&a) returns nullptr, and SetUi(nullptr) later brings
    // the silent one back.
    return previous == &silent ? nullptr : previous;
}
