// Win32 side of Session.h.
#include "core/file/Session.h"

#include "core/base/Utf8.h"
#include "core/file/FileIO_win32.h"

#include <shellapi.h>
#include <shlobj.h>

#include <io.h>

#include <algorithm>
#include <random>

namespace fileio {

namespace {

// On Windows wchar_t is a 16-bit UTF-16 unit, so the cast keeps the text as it is.
std::string FromWide(const wchar_t* text) {
    return Utf16ToUtf8(reinterpret_cast<const char16_t*>(text));
}

std::wstring ToWide(std::string_view text) {
    const std::u16string wide = Utf8ToUtf16(text);
    return std::wstring(wide.begin(), wide.end());
}

// The buffer is freed even on failure, when path may be null. Separators are trimmed only while
// more than three characters remain, so "C:\Users\x\" becomes "C:\Users\x" but "C:\" keeps its
// own.
std::string KnownFolder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path)
        folder = FromWide(path);
    ::CoTaskMemFree(path);
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

} // namespace

// Element 0, the program's name, is skipped; the array is a single LocalFree allocation.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr)
        return argc < 1 ? std::vector<std::string>{}
                        : std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(FromWide(wide[i]));
    ::LocalFree(wide);
    return args;
}

bool WriteText(std::FILE* stream, std::string_view text) {
    // GetConsoleMode succeeds only on a console handle, so files, pipes and streams without a
    // handle take the UTF-8 bytes.
    const HANDLE console = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode;
    if (console == INVALID_HANDLE_VALUE || !::GetConsoleMode(console, &mode))
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // What the C library holds for the console goes first, in its order.
    std::fflush(stream);
    // The text goes out as UTF-16 in pieces of at most 8192 units; a call writing nothing counts
    // as failure rather than looping forever.
    const std::wstring wide = ToWide(text);
    std::size_t done = 0;
    while (done < wide.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        if (!::WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

std::string UserSettingsRoot() {
    // %APPDATA% as the user's session has it (a test or a redirected profile may move it),
    // else where the system keeps it.
    std::wstring value(32768, L'\0');
    // The result is 0 when the variable is missing or empty, and the size required when the buffer
    // is too small, so only a value below the buffer size is used.
    const DWORD n =
        ::GetEnvironmentVariableW(L"APPDATA", value.data(), static_cast<DWORD>(value.size()));
    if (n > 0 && n < value.size()) {
        value.resize(n);
        std::string folder = FromWide(value.c_str());
        while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/'))
            folder.pop_back();
        // Absolute means a drive letter and colon ("C:\x") or a "\\" network prefix; a relative
        // value falls through to the known folder.
        const bool absolute =
            folder.size() >= 3 && (folder[1] == ':' || folder.rfind("\\\\", 0) == 0);
        if (absolute)
            return folder;
    }
    return KnownFolder(FOLDERID_RoamingAppData);
}

std::string UserDocumentsFolder() {
    return KnownFolder(FOLDERID_Documents);
}

// Text that cannot be widened counts as a folder where nothing can be created.
bool CanCreateFilesIn(const std::string& folder) {
    if (folder.empty())
        return false;
    std::wstring probe;
    try {
        probe = win32::Widen(folder);
    } catch (...) {
        return false;
    }
    if (!win32::IsSlash(probe.back()))
        probe += L'\\';
    std::random_device random;
    // The random number keeps probes apart. CREATE_NEW refuses an existing name, which then reads
    // as failure, and delete-on-close removes the probe at CloseHandle.
    probe += L"torvex4-probe-" + std::to_wstring(random()) + L".tmp";
    const HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(h);
    ::DeleteFileW(probe.c_str()); // gone already, unless the system ignored the flag
    return true;
}

bool CanWriteFile(const std::string& path) {
    std::wstring wide;
    try {
        wide = win32::Widen(path);
    } catch (...) {
        return false;
    }
    // Missing, read-only or folder paths are refused first; the open then tests what the access
    // lists allow.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) ||
        win32::IsFolder(attributes))
        return false;
    const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(h);
    return true;
}

} // namespace fileio
