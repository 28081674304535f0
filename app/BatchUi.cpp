/*
 * Shows BatchUi's messages, exception reports and usage text to the user: in a message box on
 * Windows, and on standard error elsewhere. NamingTheFile puts the file a text is about in front
 * of it, unless the text already starts with that name. ShowMessage and ShowError take that file
 * from the message's path or the exception's own Path. When neither has one, they fall back to the
 * file given to SetFile.
 */
#include "app/BatchUi.h"

#include "core/base/Format.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/base/PathRules.h"
#include "core/file/FileIO.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include "core/base/Utf8.h"

#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// A message box with UTF-8 texts: the file names in them may hold any letters.
void Box(const std::string& text, const std::string& caption, UINT type) {
    // MessageBoxW takes UTF-16, and wchar_t is 16 bits on Windows, so the u16string data can be
    // passed through a reinterpret_cast.
    const std::u16string wideText = Utf8ToUtf16(text);
    const std::u16string wideCaption = Utf8ToUtf16(caption);
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(wideText.c_str()),
                reinterpret_cast<const wchar_t*>(wideCaption.c_str()), type);
}
#endif

void Show(const char* caption, const std::string& text) {
#ifdef _WIN32
    Box(text, caption, MB_OK);
#else
    std::fprintf(stderr, "torvex4: %s: %s\n", caption, text.c_str());
#endif
}

} // namespace

// Example: with file "a.dat", the text "a.dat: bad header" is returned unchanged, and "bad header"
// becomes "a.dat: bad header". "a.datx" does not count as naming the file, because the character
// after the name must be a space or a colon.
std::string NamingTheFile(const std::string& file, const std::string& text) {
    if (file.empty() || (text.starts_with(file) && text.size() > file.size() &&
                         (text[file.size()] == ' ' || text[file.size()] == ':')))
        return text;
    return file + ": " + text;
}

void BatchUi::ShowMessage(MessageType type, const std::string& text, const std::string& path) {
    Show(CaptionFor(type), NamingTheFile(path.empty() ? file_ : path, text));
}

void BatchUi::ShowError(const std::exception& error) {
    const auto* own = dynamic_cast<const Error*>(&error);
    const std::string module = paths::ExtractFileName(fileio::ProgramFilePath());
    // The message names the file it is about.
    const std::string file = own && !own->Path().empty() ? own->Path() : file_;
    const std::string message = NamingTheFile(file, MessageOf(error));
    // A full stop is supplied only when the message lacks one, so the formatted report never ends
    // in two.
    const char* dot = !message.empty() && message.back() == '.' ? "" : ".";
    // An exception that is not an Error shows its class as "exception". The program file's name
    // stands for the module, or "torvex4" when that name is empty. The exception object's address
    // fills the address field.
    const std::string text = Format(msg::kBatchException, own ? own->ClassName() : "exception",
                                    module.empty() ? "torvex4" : module.c_str(),
                                    static_cast<const void*>(&error), message.c_str(), dot);
#ifdef _WIN32
    Box(text, msg::kCaptionApplicationError, MB_OK | MB_ICONERROR);
#else
    // Line breaks on a terminal are LF.
    std::string out;
    for (char c : text)
        if (c != '\r')
            out += c;
    std::fputs(out.c_str(), stderr);
#endif
}

void BatchUi::ShowUsage() {
#ifdef _WIN32
    Box(msg::kBatchUsage, msg::kAppTitle, MB_OK);
#else
    std::fprintf(stderr, "%s\n", msg::kBatchUsage);
#endif
}
