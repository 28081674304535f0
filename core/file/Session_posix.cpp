// POSIX side of Session.h.
#include "core/file/Session.h"

#include <unistd.h>

namespace fileio {

// With argc of zero there is nothing past the program's name; otherwise argv[1] to argv[argc-1]
// are copied unconverted.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    if (argc < 1)
        return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

bool WriteText(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

std::string UserSettingsRoot() {
    return {};
}

std::string UserDocumentsFolder() {
    return {};
}

// The folder needs write and search permission; an empty name fails before access is called.
bool CanCreateFilesIn(const std::string& folder) {
    return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool CanWriteFile(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

} // namespace fileio
