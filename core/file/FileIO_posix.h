// Helpers shared by the POSIX files of the file layer; nothing else includes
// this header.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

namespace fileio::posix {

// The code the user is shown for an errno value.
int CodeForErrno(int e);
// Raises the IoError for errno value e on path.
[[noreturn]] void Fail(const std::string& path, int e = errno);
// Writes all of data to fd, or raises the error of the write that failed.
void WriteAll(int fd, const std::uint8_t* data, std::size_t n, const std::string& path);
// Reads exactly n bytes of fd at pos into out; fewer raise "Read beyond end of
// file", a failed read its own error.
void ReadAllAt(int fd, std::uint64_t pos, std::uint8_t* out, std::size_t n,
               const std::string& path);
// The folder part of path ("." when there is none).
std::string FolderOf(const std::string& path);
// The file that a write to path really changes: a symbolic link's target.
std::string ResolveTarget(const std::string& path);

} // namespace fileio::posix
