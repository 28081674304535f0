/*
 * Reports the core's messages and errors for the command-line program on standard error, one line
 * each, prefixed with the program name and the file concerned. Constructing a CliUi makes it the
 * current interface, and destroying it restores the one before. Its lifetime must therefore
 * enclose the whole command run.
 */
#include "app/cli/CliUi.h"

#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/file/Session.h"

#include <cstdio>

CliUi::CliUi() : previous_(SetUi(this)) {}

CliUi::~CliUi() {
    SetUi(previous_);
}

void CliUi::Report(const std::string& file, const std::string& text) {
    const std::string name = msg::kCliName;
    fileio::WriteText(stderr, file.empty() ? name + ": " + text + "\n"
                                           : name + ": " + file + ": " + text + "\n");
    std::fflush(stderr);
}

void CliUi::ShowMessage(MessageType, const std::string& text, const std::string& path) {
    Report(path.empty() ? file_ : path, text);
}

void CliUi::ShowError(const std::exception& error) {
    const auto* own = dynamic_cast<const Error*>(&error);
    const auto* io = dynamic_cast<const IoError*>(&error);
    std::string text = MessageOf(error);
    // Only an IoError with code kFileExists gets msg::kCliGiveForce appended; every other error is
    // reported as its message alone.
    if (io && io->Code() == IoError::kFileExists)
        text += msg::kCliGiveForce;
    Report(own && !own->Path().empty() ? own->Path() : file_, text);
}

bool PrintResultLine(const std::string& line) {
    return fileio::WriteText(stdout, line + "\n");
}
