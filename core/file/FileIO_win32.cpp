// Win32 implementation of the file layer. Paths arrive as UTF-8 and are handed
// to the wide-character calls, so names outside the ANSI code page work too.
#include "core/file/FileIO.h"

#include "core/base/Format.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/file/FileIO_win32.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <random>

namespace fileio {
namespace win32 {

// Maps a Win32 error to the code the user is shown. Codes not listed here pass through as their
// raw number.
int CodeForWin32Error(DWORD e) {
    switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return IoError::kFileNotFound;
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return IoError::kInvalidFilename;
    case ERROR_TOO_MANY_OPEN_FILES:
        return IoError::kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return IoError::kAccessDenied;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return IoError::kDiskFull;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return IoError::kFileExists;
    default:
        return static_cast<int>(e);
    }
}

// The default argument in the header reads GetLastError at the call. No other system call may come
// between the failure and Fail.
void Fail(const std::string& path, DWORD e) {
    throw IoError(CodeForWin32Error(e), path);
}

// Keeps the access-denied code but uses a message that names the path as in use.
void FailInUse(const std::string& path) {
    throw IoError(IoError::kAccessDenied, path, Format(msg::kFileInUse, path.c_str()));
}

bool IsSlash(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// File systems take at most 255 UTF-16 units per name and 32767 per path;
// checked here so that the code does not depend on which one refuses first.
bool NameTooLong(const std::wstring& wide) {
    if (wide.size() > 32767)
        return true;
    std::size_t run = 0;
    for (wchar_t c : wide) {
        // run counts the units since the last separator or drive colon. A 256-unit name after
        // "C:\dir\" reaches run 256 and is too long.
        run = IsSlash(c) || c == L':' ? 0 : run + 1;
        if (run > 255)
            return true;
    }
    return false;
}

// A path beyond MAX_PATH reaches the system only with the "\\?\" prefix,
// which turns off the system's own clean-up: the full path is made first.
std::wstring LongPathForm(const std::wstring& wide) {
    // Paths shorter than MAX_PATH - 12 units, and paths that already carry the prefix, pass
    // through unchanged.
    if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0)
        return wide;
    // Called with no buffer, GetFullPathNameW returns the size needed, terminator included. The
    // second call returns the length without it, so got >= n means the buffer was too small, and
    // the original is kept.
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return wide;
    std::wstring full(n, L'\0');
    const DWORD got = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n)
        return wide;
    full.resize(got);
    // A drive path "C:\x" becomes "\\?\C:\x". A server path "\\host\share\x" loses its two leading
    // separators and becomes "\\?\UNC\host\share\x". Any other form is left as it was.
    if (full.size() >= 3 && full[1] == L':' && IsSlash(full[2]))
        return L"\\\\?\\" + full;
    if (full.size() >= 2 && IsSlash(full[0]) && IsSlash(full[1]))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return wide;
}

std::wstring Widen(const std::string& path) {
    if (path.empty())
        return {};
    // The first call only sizes the result. MB_ERR_INVALID_CHARS makes invalid UTF-8 fail, so n <=
    // 0 is reported as an invalid filename instead of being turned into replacement characters.
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                        static_cast<int>(path.size()), nullptr, 0);
    if (n <= 0)
        Fail(path, ERROR_INVALID_NAME);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                          wide.data(), n);
    // An embedded NUL would silently shorten the name the system sees.
    if (wide.find(L'\0') != std::wstring::npos)
        Fail(path, ERROR_INVALID_NAME);
    // The limits are checked on the name the caller gave, before any prefix is added.
    if (NameTooLong(wide))
        Fail(path, ERROR_FILENAME_EXCED_RANGE);
    return LongPathForm(wide);
}

std::string Narrow(const wchar_t* text, std::size_t length) {
    if (length == 0)
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                        nullptr, nullptr);
    // A failed conversion yields an empty string, not an error.
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr,
                          nullptr);
    return out;
}

HANDLE H(std::intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}

OVERLAPPED At(std::uint64_t pos) {
    OVERLAPPED o{};
    // Splits the 64-bit position into the two 32-bit halves that OVERLAPPED holds: 0x100000010
    // gives Offset 0x10 and OffsetHigh 1.
    o.Offset = static_cast<DWORD>(pos & 0xFFFFFFFFu);
    o.OffsetHigh = static_cast<DWORD>(pos >> 32);
    return o;
}

// Writes all of data to h at pos, or raises the error of the write that failed.
void WriteAllAt(HANDLE h, std::uint64_t pos, const std::uint8_t* data, std::size_t n,
                const std::string& path) {
    while (n > 0) {
        // A DWORD count caps each call at kMaxChunk. A 3 GiB buffer goes as three 1 GiB calls,
        // each at its own offset.
        const DWORD chunk = static_cast<DWORD>(n < kMaxChunk ? n : kMaxChunk);
        OVERLAPPED o = At(pos);
        DWORD written = 0;
        if (!::WriteFile(h, data, chunk, &written, &o))
            Fail(path);
        // Zero bytes written would loop forever, so it is taken as no room left.
        if (written == 0)
            throw IoError(IoError::kDiskFull, path);
        data += written;
        pos += written;
        n -= written;
    }
}

void ReadAllAt(HANDLE h, std::uint64_t pos, std::uint8_t* out, std::size_t n,
               const std::string& path) {
    // Only the starting position is checked against LONGLONG's range.
    if (pos > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max()))
        throw IoError(IoError::kReadBeyondEnd, path);
    while (n > 0) {
        const DWORD chunk = static_cast<DWORD>(n < kMaxChunk ? n : kMaxChunk);
        OVERLAPPED o = At(pos);
        DWORD got = 0;
        if (!::ReadFile(h, out, chunk, &got, &o)) {
            const DWORD e = ::GetLastError();
            // Reading at the end fails with ERROR_HANDLE_EOF. It is reported like a zero-byte
            // read, as reading past the end.
            if (e == ERROR_HANDLE_EOF)
                throw IoError(IoError::kReadBeyondEnd, path);
            Fail(path, e);
        }
        if (got == 0)
            throw IoError(IoError::kReadBeyondEnd, path);
        out += got;
        pos += got;
        n -= got;
    }
}

// Attributes that tell a folder or a link apart; INVALID_FILE_ATTRIBUTES when
// nothing is there.
DWORD AttributesOf(const std::wstring& wide) {
    // An empty wide path stands for nothing there, without a system call.
    return wide.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(wide.c_str());
}

bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The file that a write to path really changes: a symbolic link's target.
std::wstring ResolveTarget(const std::wstring& wide) {
    const DWORD attributes = AttributesOf(wide);
    // Only a reparse point is resolved; anything else comes back as given.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return wide;
    // Access 0 with backup semantics can open a folder as well as a file. Opening without
    // FILE_FLAG_OPEN_REPARSE_POINT follows the link. Full sharing keeps this open from blocking
    // other programs.
    HANDLE h =
        ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return wide;
    std::wstring resolved(MAX_PATH, L'\0');
    // When the buffer is too small, GetFinalPathNameByHandleW returns the size needed, terminator
    // included. Otherwise it returns the length without it. So n >= size means: grow the buffer
    // and ask once more.
    DWORD n = ::GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()),
                                          FILE_NAME_NORMALIZED);
    if (n >= resolved.size()) {
        resolved.resize(n + 1);
        n = ::GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()),
                                        FILE_NAME_NORMALIZED);
    }
    ::CloseHandle(h);
    // A failure, or a buffer still too small, leaves the path unresolved.
    if (n == 0 || n >= resolved.size())
        return wide;
    resolved.resize(n);
    return resolved;
}

std::wstring TempNameFor(const std::wstring& target) {
    // One generator for the whole process, seeded once from std::random_device.
    static std::mt19937_64 rng{std::random_device{}()};
    wchar_t suffix[32];
    // The suffix is always 21 units long: a dot, 16 hex digits and ".tmp". That leaves room for
    // 234 units of the name.
    std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L".%016llx.tmp",
                  static_cast<unsigned long long>(rng()));
    // The name part is cut so that the temporary's name fits in 255 units.
    std::size_t start = target.size();
    // Walks back to the start of the last name part, just after a separator or a drive colon.
    while (start > 0 && !IsSlash(target[start - 1]) && target[start - 1] != L':')
        --start;
    const std::size_t room = 255 - std::wcslen(suffix);
    std::size_t keep = target.size() - start;
    if (keep > room) {
        keep = room;
        // A high surrogate as the last kept unit would split a pair, so it is dropped: 234 units
        // kept become 233.
        if (keep > 0 && target[start + keep - 1] >= 0xD800 && target[start + keep - 1] < 0xDC00)
            --keep; // never half a surrogate pair
    }
    // The temporary stays in the target's folder, with its name cut to fit.
    return target.substr(0, start + keep) + suffix;
}

HANDLE OpenWaitingOutHolds(const std::wstring& wide, const std::string& path, DWORD desired,
                           DWORD share) {
    // GetTickCount64 does not wrap, so the deadline comparison holds for the whole wait.
    const ULONGLONG deadline = ::GetTickCount64() + kHoldWaitMs;
    for (;;) {
        HANDLE h = ::CreateFileW(wide.c_str(), desired, share, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            return h;
        const DWORD e = ::GetLastError();
        // On any failure, a folder is refused at once as access denied, whatever error the open
        // gave.
        if (IsFolder(AttributesOf(wide)))
            Fail(path, ERROR_ACCESS_DENIED);
        // Only a sharing violation is waited out; every other error is final.
        if (e != ERROR_SHARING_VIOLATION)
            Fail(path, e);
        // With 2000 ms and 50 ms pauses, that is about 40 tries before the file is reported in
        // use.
        if (::GetTickCount64() >= deadline)
            FailInUse(path);
        ::Sleep(kHoldRetryMs);
    }
}

} // namespace win32

using namespace win32;

BinaryFile::BinaryFile(const std::string& path, Access access) : path_(path) {
    const std::wstring wide = Widen(path);
    // An empty path is refused as not found and never reaches CreateFileW.
    if (wide.empty())
        Fail(path, ERROR_FILE_NOT_FOUND);
    const DWORD desired = access == Access::ReadOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    // Shared for reading and writing with other programs, as the game's tools
    // expect.
    HANDLE h = OpenWaitingOutHolds(wide, path, desired, FILE_SHARE_READ | FILE_SHARE_WRITE);
    // OpenWaitingOutHolds never returns INVALID_HANDLE_VALUE, so a handle_ of -1 always means
    // closed.
    handle_ = reinterpret_cast<std::intptr_t>(h);
}

BinaryFile::~BinaryFile() {
    if (handle_ != -1)
        ::CloseHandle(H(handle_));
}

void BinaryFile::Close() {
    if (handle_ == -1)
        return;
    HANDLE h = H(handle_);
    // handle_ is cleared before CloseHandle, so a failing Close leaves nothing for the destructor.
    handle_ = -1;
    if (!::CloseHandle(h))
        Fail(path_);
}

bool BinaryFile::IsRegular() const {
    // Only FILE_TYPE_DISK counts as regular. Pipes, consoles and character devices do not.
    return ::GetFileType(H(handle_)) == FILE_TYPE_DISK;
}

Bytes BinaryFile::ReadToEnd(std::uint64_t limit) {
    Bytes data;
    std::uint8_t buffer[64 * 1024];
    while (data.size() <= limit) {
        DWORD got = 0;
        // With no OVERLAPPED, the read takes the stream in order from the current position.
        if (!::ReadFile(H(handle_), buffer, sizeof buffer, &got, nullptr)) {
            const DWORD e = ::GetLastError();
            // A pipe whose writer has closed reports ERROR_BROKEN_PIPE, not a zero-byte read.
            if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF)
                break; // the writer has gone: the end
            Fail(path_, e);
        }
        if (got == 0)
            break;
        data.insert(data.end(), buffer, buffer + got);
    }
    // As on POSIX, an overshoot is cut to limit + 1 bytes so the caller can tell the input was too
    // long.
    if (data.size() > limit)
        data.resize(static_cast<std::size_t>(limit + 1));
    return data;
}

std::uint64_t BinaryFile::Size() const {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(H(handle_), &size))
        Fail(path_);
    return static_cast<std::uint64_t>(size.QuadPart);
}

void BinaryFile::ReadAt(std::uint64_t pos, void* buffer, std::size_t n) const {
    ReadAllAt(H(handle_), pos, static_cast<std::uint8_t*>(buffer), n, path_);
}

void BinaryFile::WriteAt(std::uint64_t pos, const void* buffer, std::size_t n) {
    // A start beyond LONGLONG's range cannot be written and is reported as Disk full.
    if (pos > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max()))
        throw IoError(IoError::kDiskFull, path_);
    WriteAllAt(H(handle_), pos, static_cast<const std::uint8_t*>(buffer), n, path_);
}

void BinaryFile::Truncate(std::uint64_t size) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts or extends the file at the file pointer, so the pointer is moved to size
    // first.
    if (!::SetFilePointerEx(H(handle_), to, nullptr, FILE_BEGIN) || !::SetEndOfFile(H(handle_)))
        Fail(path_);
}

void BinaryFile::Sync() {
    // FlushFileBuffers pushes the data to disk before the replacement renames the file.
    if (!::FlushFileBuffers(H(handle_)))
        Fail(path_);
}

bool FileExists(const std::string& path) {
    if (path.empty())
        return false;
    try {
        // Widen throws for invalid UTF-8, an embedded NUL or an overlong name. The catch turns
        // that into false.
        const DWORD a = AttributesOf(Widen(path));
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
    } catch (const IoError&) {
        return false; // a name that cannot be converted names no file
    }
}

bool DirectoryExists(const std::string& path) {
    if (path.empty())
        return false;
    try {
        return IsFolder(AttributesOf(Widen(path)));
    } catch (const IoError&) {
        return false;
    }
}

void CreateDirectories(const std::string& path) {
    std::string folder = path;
    // The last character is widened one at a time, so only the ASCII separators match.
    while (folder.size() > 1 && IsSlash(static_cast<wchar_t>(folder.back())))
        folder.pop_back();
    // A drive ("C:") or a server share ("\\\\host\\share") is there or not: never created.
    if (folder.empty() || DirectoryExists(folder) || (folder.size() == 2 && folder[1] == ':'))
        return;
    const auto slash = folder.find_last_of("\\/");
    // A path is a share when it starts with two separators and the next separator is its last:
    // "\\host\share". Nothing above a share is created. "\\host\share\a" recurses to
    // "\\host\share" and stops there.
    const bool share = folder.size() > 2 && IsSlash(static_cast<wchar_t>(folder[0])) &&
                       IsSlash(static_cast<wchar_t>(folder[1])) &&
                       folder.find_first_of("\\/", 2) == slash;
    if (slash != std::string::npos && slash > 0 && !share)
        CreateDirectories(folder.substr(0, slash));
    // ERROR_ALREADY_EXISTS is accepted, like EEXIST on POSIX.
    if (!::CreateDirectoryW(Widen(folder).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS)
        Fail(path);
}

std::uint64_t FileSize(const std::string& path) {
    const std::wstring wide = Widen(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (wide.empty())
        Fail(path, ERROR_FILE_NOT_FOUND);
    if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
        Fail(path);
    // Joins the high and low 32-bit halves of the size.
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string ProgramFilePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        // GetModuleFileNameW returns the buffer size when it had to cut the path short. The buffer
        // is then doubled and the call repeated: 260, then 520.
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            return {};
        if (n < buf.size())
            return Narrow(buf.data(), n);
        buf.resize(buf.size() * 2);
    }
}

void KeepRunningWhenOutputCloses() {
    // Windows has no signal for a closed pipe: the write fails.
}

OutputEnd FlushStandardOutput(const std::string& name) {
    // errno is cleared so that e shows what fflush itself set.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int e = errno;
    if (flushed && !std::ferror(stdout))
        return OutputEnd::Written;
    // A gone reader appears as EPIPE or EINVAL from the C runtime, or as ERROR_NO_DATA or
    // ERROR_BROKEN_PIPE from the system, but only on a pipe.
    if (::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_PIPE &&
        (e == EPIPE || e == EINVAL || ::GetLastError() == ERROR_NO_DATA ||
         ::GetLastError() == ERROR_BROKEN_PIPE))
        return OutputEnd::ReaderGone;
    // With no errno, a flush that worked, or ENOSPC, the code is Disk full. Otherwise e itself
    // becomes the code.
    throw IoError(flushed || e == 0 || e == ENOSPC ? IoError::kDiskFull : e, name);
}

} // namespace fileio
