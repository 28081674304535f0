/*
 * Splits and rebuilds paths around the last character from kSeparators: the name starts right
 * after it, the folder part ends with it, and an extension counts only when its dot lies in the
 * name. ChangeFileExt and JoinPath build on these, and the case helpers change only ASCII letters.
 */
#include "core/base/PathRules.h"

namespace paths {

bool IsSeparator(char c) {
    return kSeparators.find(c) != std::string_view::npos;
}

namespace {
std::size_t NameStart(std::string_view path) {
    auto pos = path.find_last_of(kSeparators);
    return pos == std::string_view::npos ? 0 : pos + 1;
}
} // namespace

std::string ExtractFileExt(std::string_view path) {
    auto dot = path.find_last_of('.');
    // A dot in the folder part does not count; for "a.b/c" the last dot is at 1 but the name
    // starts at 4, so there is no extension.
    if (dot == std::string_view::npos || dot < NameStart(path))
        return {};
    return std::string(path.substr(dot));
}

std::string ExtractFilePath(std::string_view path) {
    return std::string(path.substr(0, NameStart(path)));
}

std::string ExtractFileName(std::string_view path) {
    return std::string(path.substr(NameStart(path)));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    std::string current = ExtractFileExt(path);
    // Drops as many bytes from the end as the current extension has; with no extension, ext is
    // simply appended.
    return std::string(path.substr(0, path.size() - current.size())) + std::string(ext);
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string FoldCaseForFileSystem(std::string_view path) {
    return kFileSystemIgnoresCase ? LowerAscii(path) : std::string(path);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // An empty folder, or one already ending in a separator, gets no extra separator.
    if (!path.empty() && !IsSeparator(path.back()))
        path += kPreferredSeparator;
    path += name;
    return path;
}

} // namespace paths
