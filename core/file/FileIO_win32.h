// Helpers shared by the Win32 files of the file layer; nothing else includes
// this header.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fileio::win32 {

// The most one ReadFile or WriteFile call is asked to move.
inline constexpr std::size_t kMaxChunk = 1u << 30;
// The attributes a replacement keeps from the file it replaces. Read-only is
// dropped, as the POSIX layer adds the owner's write bit.
inline constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                         FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// A file that another program holds without sharing it (an antivirus scan,
// the indexer) is tried again for this long before the command gives up.
inline constexpr ULONGLONG kHoldWaitMs = 2000;
inline constexpr DWORD kHoldRetryMs = 50;

int CodeForWin32Error(DWORD e);
[[noreturn]] void Fail(const std::string& path, DWORD e = ::GetLastError());
// The refusal of a file that another program holds open: "in use".
[[noreturn]] void FailInUse(const std::string& path);
// Opens the existing file wide (path, for the messages) with desired access
// and share. A file another program holds without sharing (a sharing
// violation) is tried again every kHoldRetryMs for kHoldWaitMs, then refused
// by FailInUse; a folder is refused as access denied, like POSIX refuses it.
HANDLE OpenWaitingOutHolds(const std::wstring& wide, const std::string& path, DWORD desired,
                           DWORD share);
bool IsSlash(wchar_t c);
// The UTF-8 path as the wide path the system calls take (long paths prefixed).
std::wstring Widen(const std::string& path);
std::string Narrow(const wchar_t* text, std::size_t length);
HANDLE H(std::intptr_t h);
OVERLAPPED At(std::uint64_t pos);
void WriteAllAt(HANDLE h, std::uint64_t pos, const std::uint8_t* data, std::size_t n,
                const std::string& path);
// Reads exactly n bytes of h at pos; fewer raise "Read beyond end of file".
void ReadAllAt(HANDLE h, std::uint64_t pos, std::uint8_t* out, std::size_t n,
               const std::string& path);
DWORD AttributesOf(const std::wstring& wide);
bool IsFolder(DWORD attributes);
// The file that a write to path really changes: a symbolic link's target.
std::wstring ResolveTarget(const std::wstring& wide);
// target's path with a random suffix, its name part within 255 units.
std::wstring TempNameFor(const std::wstring& target);

} // namespace fileio::win32
