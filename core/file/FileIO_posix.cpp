// POSIX implementation of the file layer.
#include "core/file/FileIO.h"

#include "core/base/Format.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/file/FileIO_posix.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {
namespace posix {

// Maps an errno value to the code the user is shown. Values not listed here come back unchanged,
// so the shown code is then the raw errno number.
int CodeForErrno(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return IoError::kFileNotFound;
    case ENAMETOOLONG:
        return IoError::kInvalidFilename;
    case EMFILE:
    case ENFILE:
        return IoError::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return IoError::kAccessDenied;
    case ELOOP:
        return IoError::kTooManyLinks;
    case EEXIST:
        return IoError::kFileExists;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return IoError::kDiskFull;
    default:
        return e;
    }
}

void Fail(const std::string& path, int e) {
    if (e == EFBIG) {
        // Past the process's limit (ulimit -f) or the file system's largest
        // file: which one is told.
        struct rlimit limit;
        // A finite soft limit is put into the message: with rlim_cur 1048576, kIoFileSizeLimit is
        // formatted with 1048576. With no limit, or when getrlimit fails, the message blames the
        // file system's largest file instead.
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            throw IoError(
                IoError::kDiskFull, path,
                Format(msg::kIoFileSizeLimit, static_cast<unsigned long long>(limit.rlim_cur)));
        throw IoError(IoError::kDiskFull, path, msg::kIoFileTooLarge);
    }
    // Every other errno is sent through CodeForErrno. Because each path throws, the [[noreturn]]
    // declaration holds.
    throw IoError(CodeForErrno(e), path);
}

namespace {

// A write past the limit on file size (ulimit -f) fails with EFBIG, reported
// like any other failed write, instead of raising SIGXFSZ, which would end
// the process before the temporary is removed. Set for the whole process when
// the program starts, whichever program it is.
[[maybe_unused]] const bool gFileSizeSignalIgnored = [] {
    // Ignores SIGXFSZ with an empty mask. The result only makes the initializer run when static
    // objects are set up; nothing in this file reads it.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    return ::sigaction(SIGXFSZ, &ignore, nullptr) == 0;
}();

} // namespace

// Writes all of data to fd, or raises the error of the write that failed.
void WriteAll(int fd, const std::uint8_t* data, std::size_t n, const std::string& path) {
    // write may move fewer bytes than asked, so the loop goes on. Each pass moves data forward and
    // shrinks n by what was written: 10 bytes may go as 6, then 4.
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            // An interrupted write is tried again instead of reported.
            if (errno == EINTR)
                continue;
            // Fail's default argument reads errno here, still the value from write, since no call
            // has run in between.
            Fail(path);
        }
        // A write of zero bytes while n > 0 would loop forever, so it is taken as no room left.
        if (w == 0)
            throw IoError(IoError::kDiskFull, path);
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

void ReadAllAt(int fd, std::uint64_t pos, std::uint8_t* out, std::size_t n,
               const std::string& path) {
    while (n > 0) {
        // pos is checked on every pass because it grows. An offset beyond off_t's range can hold
        // no data, so it is reported as reading past the end instead of being cast to a negative
        // offset.
        if (pos > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
            throw IoError(IoError::kReadBeyondEnd, path);
        const ssize_t r = ::pread(fd, out, n, static_cast<off_t>(pos));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            Fail(path);
        }
        // pread gives 0 at end of file. Asking for 4 bytes two bytes before the end gets 2, then
        // 0, which raises kReadBeyondEnd.
        if (r == 0)
            throw IoError(IoError::kReadBeyondEnd, path);
        out += r;
        pos += static_cast<std::uint64_t>(r);
        n -= static_cast<std::size_t>(r);
    }
}

// "a/b/c" gives "a/b" and "c" gives ".". For "/c" the slash is at 0, so "/" is returned instead of
// an empty folder.
std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The file that a write to path really changes: a symbolic link's target.
std::string ResolveTarget(const std::string& path) {
    struct stat st;
    // lstat does not follow links. Only a link itself is resolved; a plain file or a missing path
    // comes back as given.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    // realpath succeeds only when every link in the chain leads to something that exists.
    if (::realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    // A dangling link: follow it one step at a time to where the file would be.
    std::string current = path;
    // The hop bound ends link cycles; after 40 hops the call fails with ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        char buf[PATH_MAX];
        // readlink does not add a terminator, so one byte is kept free for it.
        ssize_t len = ::readlink(current.c_str(), buf, sizeof buf - 1);
        if (len < 0)
            return current;
        buf[len] = '\0';
        std::string next = buf;
        // A relative target counts from the link's own folder, not the working directory: link
        // "d/l" pointing at "x" gives "d/x".
        if (next.empty() || next[0] != '/')
            next = FolderOf(current) + "/" + next;
        current = next;
        // The walk stops at the first name that is not a link, even if nothing is there. That is
        // how a dangling link yields the path of the missing file.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
    }
    Fail(path, ELOOP);
}

} // namespace posix

namespace {
using namespace posix;

// handle_ keeps the descriptor in the intptr_t that the Win32 build uses for a HANDLE; -1 marks no
// open file.
int Fd(std::intptr_t h) {
    return static_cast<int>(h);
}

} // namespace

BinaryFile::BinaryFile(const std::string& path, Access access) : path_(path) {
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    int flags = (access == Access::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    int fd;
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        Fail(path);
    struct stat st;
    // POSIX lets a folder be opened read-only. fstat catches that, and the folder is refused as
    // EISDIR, which becomes access denied.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int e = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        Fail(path, e);
    }
    // handle_ is set only after every check has passed.
    handle_ = fd;
}

BinaryFile::~BinaryFile() {
    if (handle_ >= 0)
        ::close(Fd(handle_));
}

void BinaryFile::Close() {
    if (handle_ < 0)
        return;
    int fd = Fd(handle_);
    // handle_ is cleared before close. If Close throws, the destructor then finds nothing to close
    // a second time.
    handle_ = -1;
    // An EINTR from close is not reported.
    if (::close(fd) != 0 && errno != EINTR)
        Fail(path_);
}

bool BinaryFile::IsRegular() const {
    struct stat st;
    if (::fstat(Fd(handle_), &st) != 0)
        Fail(path_);
    return S_ISREG(st.st_mode);
}

Bytes BinaryFile::ReadToEnd(std::uint64_t limit) {
    Bytes data;
    std::uint8_t buffer[64 * 1024];
    // Reading goes on while at most limit bytes are held, and one 64 KiB read can overshoot. With
    // limit 100 and a first read of 150 bytes the loop ends, and data is cut to 101 bytes, so the
    // caller still sees more than limit.
    while (data.size() <= limit) {
        const ssize_t got = ::read(Fd(handle_), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            Fail(path_);
        }
        // read gives 0 once the writer has closed its end or the file ends.
        if (got == 0)
            break;
        data.insert(data.end(), buffer, buffer + got);
    }
    if (data.size() > limit)
        data.resize(static_cast<std::size_t>(limit + 1));
    return data;
}

std::uint64_t BinaryFile::Size() const {
    struct stat st;
    if (::fstat(Fd(handle_), &st) != 0)
        Fail(path_);
    return static_cast<std::uint64_t>(st.st_size);
}

void BinaryFile::ReadAt(std::uint64_t pos, void* buffer, std::size_t n) const {
    ReadAllAt(Fd(handle_), pos, static_cast<std::uint8_t*>(buffer), n, path_);
}

void BinaryFile::WriteAt(std::uint64_t pos, const void* buffer, std::size_t n) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    // Only the starting position is checked. A start beyond off_t's range cannot be written and is
    // reported as Disk full.
    if (pos > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        throw IoError(IoError::kDiskFull, path_);
    while (n > 0) {
        ssize_t w = ::pwrite(Fd(handle_), in, n, static_cast<off_t>(pos));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            Fail(path_);
        }
        if (w == 0)
            throw IoError(IoError::kDiskFull, path_);
        in += w;
        pos += static_cast<std::uint64_t>(w);
        n -= static_cast<std::size_t>(w);
    }
}

void BinaryFile::Truncate(std::uint64_t size) {
    if (::ftruncate(Fd(handle_), static_cast<off_t>(size)) != 0)
        Fail(path_);
}

void BinaryFile::Sync() {
    // fsync makes the data reach the disk before the replacement renames the file over its target.
    if (::fsync(Fd(handle_)) != 0)
        Fail(path_);
}

bool FileExists(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to a file counts and a dangling link does not. An empty path
    // is refused before any system call.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CreateDirectories(const std::string& path) {
    std::string folder = path;
    // Trailing slashes are stripped, but a lone "/" is kept: "a/b//" becomes "a/b".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || DirectoryExists(folder))
        return;
    const auto slash = folder.find_last_of('/');
    // Parents are made first, by recursion on the part before the last slash. A slash at 0 means
    // the parent is the root, which is never created.
    if (slash != std::string::npos && slash > 0)
        CreateDirectories(folder.substr(0, slash));
    // EEXIST is not raised, so a folder that appears between the check and mkdir does not fail the
    // call. The mode is narrowed by the umask.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        Fail(path);
}

std::uint64_t FileSize(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        Fail(path);
    return static_cast<std::uint64_t>(st.st_size);
}

std::string ProgramFilePath() {
    char buf[PATH_MAX];
    // Reads the link that Linux keeps for the running program. Without /proc the result is an
    // empty string. One byte is kept free for the terminator.
    ssize_t len = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (len < 0)
        return {};
    buf[len] = '\0';
    return buf;
}

void KeepRunningWhenOutputCloses() {
    ::signal(SIGPIPE, SIG_IGN);
}

OutputEnd FlushStandardOutput(const std::string& name) {
    // errno is cleared so that e shows whether fflush itself failed. When e is 0, the error flag
    // was set by an earlier write.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int e = errno;
    if (flushed && !std::ferror(stdout))
        return OutputEnd::Written;
    // The pipe's write end reports an error once its reader has gone,
    // whenever the write that failed happened.
    struct stat st;
    // Only a pipe or socket can lose its reader. A failed write to a file or a terminal goes on to
    // the throw.
    if (::fstat(STDOUT_FILENO, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        // poll with a zero timeout checks without waiting. POLLERR on the write end shows the
        // reader has gone even when the failed write happened earlier and its errno is lost.
        pollfd p{STDOUT_FILENO, POLLOUT, 0};
        if (e == EPIPE || (::poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0))
            return OutputEnd::ReaderGone;
    }
    // When no errno is known, or the flush worked but the error flag was set, the reason is lost
    // and Disk full is reported.
    throw IoError(flushed || e == 0 ? IoError::kDiskFull : CodeForErrno(e), name);
}

} // namespace fileio
