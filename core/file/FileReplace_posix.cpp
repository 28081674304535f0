// POSIX implementation of temporaries, outputs and locked track files (see
// FileReplace.h).
#include "core/file/FileReplace.h"

#include "core/base/Format.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/file/FileIO_posix.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {
namespace {

using namespace posix;

// ---- The temporaries the signal handler removes -------------------------

// A fixed table, so that the handler touches nothing but plain memory and
// unlinkat(), both safe in a signal handler.
struct LiveTemporary {
    volatile std::sig_atomic_t used;
    int folder;
    char name[NAME_MAX + 1];
};
constexpr int kLiveSlots = 64;
LiveTemporary gLive[kLiveSlots];

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gPrevious[3];

void RemoveLiveTemporaries(int signal) {
    const int saved = errno;
    for (LiveTemporary& t : gLive)
        if (t.used)
            ::unlinkat(t.folder, t.name, 0);
    // Then the signal does what it did before: ends the process, as a rule.
    for (int i = 0; i < 3; ++i)
        if (kCleanupSignals[i] == signal)
            ::sigaction(signal, &gPrevious[i], nullptr);
    ::raise(signal);
    errno = saved;
}

// Installed once, before the first temporary; a signal the process ignores
// (nohup) stays ignored.
void InstallSignalCleanup() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int i = 0; i < 3; ++i) {
        struct sigaction current {};
        if (::sigaction(kCleanupSignals[i], nullptr, &current) != 0 ||
            current.sa_handler == SIG_IGN)
            continue;
        struct sigaction mine {};
        mine.sa_handler = RemoveLiveTemporaries;
        sigemptyset(&mine.sa_mask);
        for (int s : kCleanupSignals)
            sigaddset(&mine.sa_mask, s);
        ::sigaction(kCleanupSignals[i], &mine, &gPrevious[i]);
    }
}

// Blocks the cleanup signals for its lifetime, so that a temporary is never
// created without being listed.
class CleanupSignalsBlocked {
  public:
    CleanupSignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : kCleanupSignals)
            sigaddset(&set, s);
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~CleanupSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
    CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

  private:
    sigset_t old_;
};

int ListTemporary(int folder, const std::string& name) {
    for (int i = 0; i < kLiveSlots; ++i)
        if (!gLive[i].used) {
            gLive[i].folder = folder;
            std::memcpy(gLive[i].name, name.c_str(), name.size() + 1);
            gLive[i].used = 1;
            return i;
        }
    return -1; // more temporaries at once than the table holds: not listed
}

void UnlistTemporary(int slot) {
    if (slot >= 0)
        gLive[slot].used = 0;
}

// ---- Names ---------------------------------------------------------------

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// NAME.0123456789abcdef.tmp, NAME cut (at a character boundary) so that the
// whole fits in NAME_MAX bytes.
std::string TemporaryNameFor(const std::string& targetName) {
    static std::mt19937_64 rng{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(rng()));
    const std::size_t room = NAME_MAX - std::strlen(suffix);
    std::size_t keep = targetName.size();
    if (keep > room) {
        keep = room;
        while (keep > 0 && (static_cast<unsigned char>(targetName[keep]) & 0xC0) == 0x80)
            --keep;
    }
    return targetName.substr(0, keep) + suffix;
}

unsigned Umask() {
    static const unsigned mask = [] {
        const mode_t m = ::umask(022);
        ::umask(m);
        return static_cast<unsigned>(m);
    }();
    return mask;
}

[[noreturn]] void CannotCreateIn(const std::string& target, const std::string& folder, int e) {
    const int code = CodeForErrno(e);
    throw IoError(code, target,
                  Format(msg::kCannotCreateIn, folder.c_str()) + ": " + IoErrorMessage(code));
}

bool DeniesCreation(int e) {
    return e == EACCES || e == EPERM || e == EROFS;
}

std::optional<FileId> IdOfStat(const struct stat& st) {
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

} // namespace

// ---- TempFile --------------------------------------------------------------

TempFile::TempFile(const std::string& target) : target_(target) {
    if (target.empty())
        Fail(target, ENOENT);
    const std::string folder = FolderOf(target);
    targetName_ = NameOf(target);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        const int e = errno;
        if (e == EACCES)
            CannotCreateIn(target, folder, e);
        Fail(target, e);
    }
    folder_ = dir;
    InstallSignalCleanup();
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        name_ = TemporaryNameFor(targetName_);
        CleanupSignalsBlocked blocked;
        fd = ::openat(dir, name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            slot_ = ListTemporary(dir, name_);
            break;
        }
        const int e = errno;
        if (e == EEXIST || e == EINTR)
            continue;
        ::close(dir);
        folder_ = -1;
        if (DeniesCreation(e))
            CannotCreateIn(target, folder, e);
        Fail(target, e);
    }
    if (fd < 0) {
        ::close(dir);
        folder_ = -1;
        Fail(target, EEXIST);
    }
    handle_ = fd;
    path_ = folder + "/" + name_;
}

void TempFile::Discard() noexcept {
    if (!committed_ && folder_ >= 0 && !name_.empty())
        ::unlinkat(static_cast<int>(folder_), name_.c_str(), 0);
    UnlistTemporary(slot_);
    slot_ = -1;
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
    handle_ = -1;
    if (folder_ >= 0)
        ::close(static_cast<int>(folder_));
    folder_ = -1;
}

TempFile::~TempFile() {
    Discard();
    if (keptHandle_ >= 0)
        ::close(static_cast<int>(keptHandle_));
}

void TempFile::Write(const void* data, std::size_t n) {
    WriteAll(static_cast<int>(handle_), static_cast<const std::uint8_t*>(data), n, target_);
    size_ += n;
    // The sync in Commit() then finds most of the file on the disk already.
    constexpr std::uint64_t kDiskWriteStep = std::uint64_t{2} << 20;
    if (size_ - writtenBackTo_ >= kDiskWriteStep)
        StartDiskWrites();
}

void TempFile::StartDiskWrites() {
#ifdef __linux__
    // Only a hint: a failure shows in the sync.
    if (size_ > writtenBackTo_)
        ::sync_file_range(static_cast<int>(handle_), static_cast<off_t>(writtenBackTo_),
                          static_cast<off_t>(size_ - writtenBackTo_), SYNC_FILE_RANGE_WRITE);
#endif
    writtenBackTo_ = size_;
}

void TempFile::Commit(unsigned mode, Rule rule) {
    const int fd = static_cast<int>(handle_);
    const int dir = static_cast<int>(folder_);
    if (owner_) {
        // Keep the owner when someone else's file is rewritten (as root);
        // where that is not allowed the file simply becomes ours.
        [[maybe_unused]] int ignored =
            ::fchown(fd, static_cast<uid_t>(owner_->first), static_cast<gid_t>(owner_->second));
    }
    if (::fchmod(fd, static_cast<mode_t>(mode & 07777)) != 0)
        Fail(target_);
    if (::fsync(fd) != 0)
        Fail(target_);
    if (keepHandle_) {
        // Nobody else knows this file yet: the lock is granted at once.
        while (::flock(fd, LOCK_EX) != 0)
            if (errno != EINTR)
                Fail(target_);
    }
    if (rule == Rule::Replace) {
        if (::renameat(dir, name_.c_str(), dir, targetName_.c_str()) != 0)
            Fail(target_);
    } else {
        // A hard link fails when the name is taken; the temporary's own name
        // goes afterwards.
        if (::linkat(dir, name_.c_str(), dir, targetName_.c_str(), 0) != 0) {
            const int e = errno;
            Fail(target_, e == EEXIST ? EEXIST : e);
        }
        ::unlinkat(dir, name_.c_str(), 0);
    }
    committed_ = true;
    UnlistTemporary(slot_);
    slot_ = -1;
    // Make the rename itself durable; a failure here cannot undo it.
    ::fsync(dir);
    if (keepHandle_) {
        keptHandle_ = handle_;
        handle_ = -1;
    } else {
        handle_ = -1;
        if (::close(fd) != 0 && errno != EINTR)
            Fail(target_);
    }
}

// ---- Outputs ---------------------------------------------------------------

std::optional<FileId> IdOf(const std::string& path, bool followLink) {
    struct stat st;
    const int r = followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (r != 0)
        return std::nullopt;
    return IdOfStat(st);
}

unsigned PermissionBits(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        Fail(path);
    return static_cast<unsigned>(st.st_mode & 0777);
}

namespace {

// The name of an open descriptor: /proc/PID/fd/N or /proc/PID/task/TID/fd/N,
// nothing else.
bool IsDescriptorName(std::string_view path) {
    const auto number = [&](std::size_t& at) {
        const std::size_t from = at;
        while (at < path.size() && path[at] >= '0' && path[at] <= '9')
            ++at;
        return at > from;
    };
    const auto word = [&](std::size_t& at, std::string_view w) {
        if (path.substr(at, w.size()) != w)
            return false;
        at += w.size();
        return true;
    };
    std::size_t at = 0;
    if (!word(at, "/proc/") || !number(at))
        return false;
    if (std::size_t task = at; word(task, "/task/") && number(task))
        at = task;
    return word(at, "/fd/") && number(at) && at == path.size();
}

// The descriptor that path names, as /proc/PID/fd/N, when path or a link on
// the way from it is one (/dev/fd/N, /proc/self/fd/N, /dev/stdout leads
// there): the user names a stream, not a file to replace. Each step is judged
// by where its folder really is, so that no spelling (/proc/self/root/...,
// /dev/fd/../..., relative links) passes for one. Nothing for any other path.
std::optional<std::string> DescriptorPath(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return std::nullopt;
        char folder[PATH_MAX];
        if (::realpath(FolderOf(current).c_str(), folder) != nullptr) {
            const std::string real = std::string(folder) + "/" + NameOf(current);
            if (IsDescriptorName(real))
                return real;
        }
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buf, sizeof buf - 1);
        if (n <= 0)
            return std::nullopt;
        std::string next(buf, static_cast<std::size_t>(n));
        current = next[0] == '/' ? next : FolderOf(current) + "/" + next;
    }
    return std::nullopt;
}

// The descriptor number of /proc/PID/fd/N when PID is this process.
std::optional<int> OwnDescriptor(const std::string& descriptorPath) {
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/";
    if (descriptorPath.rfind(own, 0) != 0)
        return std::nullopt;
    const auto slash = descriptorPath.find_last_of('/');
    const long n = std::strtol(descriptorPath.c_str() + slash + 1, nullptr, 10);
    if (n < 0 || n > INT_MAX)
        return std::nullopt;
    return static_cast<int>(n);
}

void RefuseInputs(const std::string& path, const std::vector<std::optional<FileId>>& outputIds,
                  const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs)
        for (bool follow : {true, false}) {
            const std::optional<FileId> in = IdOf(input, follow);
            if (!in)
                continue;
            for (const std::optional<FileId>& out : outputIds)
                if (out && *out == *in) {
                    throw Error(Format(msg::kOutputIsInput, input.c_str()), path);
                }
        }
}

// Where an output that is not replaced goes: the thing path leads to, opened
// again, or a stream of this process, written through a copy of its
// descriptor (so that ">>" appends and a read-only descriptor is never
// written).
struct InPlace {
    std::string open;
    std::optional<int> own;
    bool regular = false; // a regular file reached through a descriptor
};

void WriteInPlace(const std::string& path, const InPlace& where,
                  const std::function<void(const OutputWriter&)>& produce) {
    int fd;
    if (where.own) {
        const int flags = ::fcntl(*where.own, F_GETFL);
        if (flags < 0)
            Fail(path);
        if ((flags & O_ACCMODE) == O_RDONLY)
            Fail(path, EACCES);
        fd = ::fcntl(*where.own, F_DUPFD_CLOEXEC, 0);
    } else {
        do {
            fd = ::open(where.open.c_str(),
                        O_WRONLY | O_NOCTTY | O_CLOEXEC | (where.regular ? O_TRUNC : 0));
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0)
        Fail(path);
    struct stat st;
    if (::fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && !where.regular)) {
        // It became a regular file since it was looked at: not written over.
        ::close(fd);
        Fail(path, EEXIST);
    }
    try {
        produce([&](const void* data, std::size_t n) {
            WriteAll(fd, static_cast<const std::uint8_t*>(data), n, path);
        });
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0 && errno != EINTR)
        Fail(path);
}

} // namespace

void WriteOutput(const std::string& path, const std::function<void(const OutputWriter&)>& produce,
                 const OutputOptions& options) {
    if (path.empty())
        Fail(path, ENOENT);
    struct stat named;
    const bool exists = ::lstat(path.c_str(), &named) == 0;
    if (!exists && errno == EACCES)
        CannotCreateIn(path, FolderOf(path), EACCES); // a folder we may not even look into
    if (!exists && errno != ENOENT)
        Fail(path);

    bool inPlace = false;
    InPlace where{path, std::nullopt, false};
    std::optional<FileId> leadsTo;
    if (exists && S_ISLNK(named.st_mode)) {
        struct stat target;
        if (::stat(path.c_str(), &target) == 0 && !S_ISDIR(target.st_mode)) {
            // Only a link that names an open descriptor makes a regular file a
            // stream; any other link is an output like any other.
            if (const std::optional<std::string> descriptor = DescriptorPath(path)) {
                inPlace = true;
                where = {*descriptor, OwnDescriptor(*descriptor), S_ISREG(target.st_mode) != 0};
                // A read-only file is never written, even through a descriptor
                // opened on it elsewhere.
                if (where.regular && !where.own && (target.st_mode & 0222) == 0)
                    Fail(path, EACCES);
            } else if (!S_ISREG(target.st_mode)) {
                inPlace = true;
            }
            if (inPlace)
                leadsTo = IdOfStat(target);
        }
    } else if (exists && S_ISDIR(named.st_mode)) {
        Fail(path, EISDIR);
    } else if (exists && !S_ISREG(named.st_mode)) {
        inPlace = true;
    }
    if (exists)
        RefuseInputs(path, {IdOfStat(named), leadsTo}, options.inputs);
    if (inPlace) {
        WriteInPlace(path, where, produce);
        return;
    }
    if (exists && !options.replace)
        Fail(path, EEXIST);

    unsigned mode = options.mode.value_or(0666u & ~Umask());
    std::optional<std::pair<std::uint64_t, std::uint64_t>> owner;
    if (exists && S_ISREG(named.st_mode)) {
        // Read-only for everyone, or for us: not ours to replace.
        if ((named.st_mode & 0222) == 0 ||
            ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            Fail(path, EACCES);
        if (!options.mode)
            mode = static_cast<unsigned>(named.st_mode & 0777);
        owner = std::pair<std::uint64_t, std::uint64_t>(named.st_uid, named.st_gid);
    }
    TempFile temp(path);
    temp.owner_ = owner;
    produce([&](const void* data, std::size_t n) { temp.Write(data, n); });
    temp.Commit(mode, options.replace ? TempFile::Rule::Replace : TempFile::Rule::NoReplace);
}

// ---- LockedTrack -----------------------------------------------------------

struct LockedTrack::State {
    std::string target;
    int fd = -1;
    ~State() {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

// The locks this process holds, so that a second LockedTrack on the same file
// shares the first one's lock instead of waiting for itself.
std::vector<std::weak_ptr<LockedTrack::State>>& HeldLocks() {
    static std::vector<std::weak_ptr<LockedTrack::State>> held;
    return held;
}

} // namespace

LockedTrack::LockedTrack(const std::string& path) : path_(path) {
    const std::string target = ResolveTarget(path);
    auto& held = HeldLocks();
    std::erase_if(held, [](const auto& w) { return w.expired(); });
    for (const auto& w : held)
        if (auto s = w.lock(); s && s->target == target) {
            state_ = s;
            return;
        }

    auto state = std::make_shared<State>();
    state->target = target;
    for (;;) {
        int fd;
        do {
            fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            Fail(path);
        struct stat mine;
        if (::fstat(fd, &mine) != 0 || S_ISDIR(mine.st_mode)) {
            const int e = S_ISDIR(mine.st_mode) ? EISDIR : errno;
            ::close(fd);
            Fail(path, e);
        }
        while (::flock(fd, LOCK_EX) != 0)
            if (errno != EINTR) {
                const int e = errno;
                ::close(fd);
                Fail(path, e);
            }
        // The writer we waited for may have renamed a new file over this one.
        struct stat now;
        if (::stat(target.c_str(), &now) == 0 && now.st_dev == mine.st_dev &&
            now.st_ino == mine.st_ino) {
            state->fd = fd;
            break;
        }
        ::close(fd);
    }
    state_ = state;
    held.push_back(state);
}

LockedTrack::~LockedTrack() = default;

const std::string& LockedTrack::Target() const {
    return state_->target;
}

std::uint64_t LockedTrack::Size() const {
    struct stat st;
    if (::fstat(state_->fd, &st) != 0)
        Fail(path_);
    return static_cast<std::uint64_t>(st.st_size);
}

void LockedTrack::ReadAt(std::uint64_t pos, void* buffer, std::size_t n) const {
    ReadAllAt(state_->fd, pos, static_cast<std::uint8_t*>(buffer), n, path_);
}

std::unique_ptr<TempFile> LockedTrack::BeginRewrite() {
    struct stat st;
    if (::fstat(state_->fd, &st) != 0)
        Fail(path_);
    auto temp = std::make_unique<TempFile>(state_->target);
    temp->owner_ = std::pair<std::uint64_t, std::uint64_t>(st.st_uid, st.st_gid);
    // The "archive only" rule: the track file stays writable by its owner.
    temp->attributes_ = static_cast<unsigned>((st.st_mode & 07777) | S_IWUSR);
    temp->keepHandle_ = true;
    return temp;
}

void LockedTrack::CommitRewrite(TempFile& temp) {
    temp.Commit(temp.attributes_);
    // The new file is locked already; the old one's lock goes with its handle.
    ::close(state_->fd);
    state_->fd = static_cast<int>(temp.keptHandle_);
    temp.keptHandle_ = -1;
}

} // namespace fileio
