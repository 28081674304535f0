// Writing files without ever losing one of the user's. This comment is the
// whole manual of this part of the file layer.
//
// Every file the program writes goes through one of three doors.
//
// WriteOutput(path, bytes, options): a file the program creates (an extracted
// magic text, a compiled record, a magic4_NN.md3, a backup copy, the settings
// file). What stands at path decides:
//   - nothing: the file is created atomically (a TempFile beside it, synced,
//     renamed into place without replacing anything that appeared meanwhile);
//   - a regular file: replaced atomically only when options.replace is set,
//     else IoError kFileExists. A read-only one (no write bit at all, or one
//     the running user may not write) is never replaced: File access denied.
//     The new file keeps the old one's permission bits, 0777 (never the
//     set-user-id, set-group-id or sticky bit), and owner, where the system
//     allows it;
//   - a symbolic link that names an open descriptor (/dev/fd/N,
//     /proc/self/fd/N, /proc/PID/fd/N, /proc/PID/task/TID/fd/N, reached
//     directly or through other links, /dev/stdout for one): a stream, written
//     in place without options.replace. Each link on the way is judged by
//     where its folder really is, so /proc/self/root/..., /proc/self/cwd/...,
//     /dev/fd/../... and relative links into /proc name no descriptor. A
//     descriptor of this process is written through a copy of it (">>"
//     appends; one open only for reading gives File access denied); another
//     process's is opened again, a regular file behind it truncated, unless it
//     has no write bit (File access denied);
//   - any other symbolic link: never followed. With options.replace the new
//     file replaces the link itself, else kFileExists. A link that leads to
//     something other than a regular file or a folder counts as that thing
//     (below);
//   - something that is not a regular file (a FIFO, a character device):
//     opened and written in place, never renamed over;
//   - a folder: File access denied.
// In every case the file that would change must not be one of options.inputs
// (compared by device and inode, not by name, so hard links and links count):
// an Error naming it, nothing written. A new file gets options.mode when
// set, else 0666 less the umask.
//
// LockedTrack: the one track file a command reads, changes and writes back
// (insertion, GP4info write, check --fix). A symbolic link is followed to its
// target, which is the file rewritten. The constructor takes an exclusive
// lock on the file and then checks that the path still names the file it
// locked: a writer that waited for another may hold the file the other has
// just replaced, and then opens the path again. On POSIX the lock is flock on
// the file. On Windows it is a named mutex of the session made from the file's
// identity ("Local\torvex4-track-VOLUME-INDEX", volume serial number and file
// index), waited for with no handle to the file open: a waiting writer's open
// handle would stop the rename of the writer before it. Replace() writes the
// new contents to a TempFile beside the target, with the old file's permission
// bits plus the owner's write bit (the "archive only" rule) and its owner
// where allowed, and renames it over the target; the lock of the new file is
// taken before the rename, so no other writer can slip in between. The lock is
// released when the object goes away or the process dies (an abandoned mutex
// passes to the next waiter); no lock file exists. A second LockedTrack on the
// same file in the same process, while the first lives, shares the first's
// lock (a command that reads under a lock and writes through a core function
// that locks again). A rewrite breaks a hard link to the track: the name
// given gets the new file, other names keep the old one.
//
// TempFile: the building block of both. Created beside its target, exclusive,
// mode 0600, with a name that fits the file system's limit of 255 bytes
// whatever the target's name. Bytes are streamed in with Write(); on Linux
// the disk writes of every 2 MiB written are started at once, without
// waiting, so that the sync at the end has little left to do. Commit()
// syncs it, sets its final mode, renames it over (or, with NoReplace, to) the
// target and syncs the folder. A TempFile not committed is removed by its
// destructor; every live temporary is also registered so that an interruption
// removes it before the process ends. On POSIX that is SIGINT, SIGTERM and
// SIGHUP (the handler unlinks, then lets the signal take its usual course).
// On Windows it is a console control handler (SetConsoleCtrlHandler): Ctrl+C
// or Ctrl+Break end the process with status 130, the console closed with 129,
// a log-off or shutdown with 143; the handler takes the lock under which
// temporaries are created and committed and keeps it, so none appears and none
// replaces its target after it began.
//
// Files held by other programs (Windows). A file that another program has open
// without sharing it, or whose open handle stops a replacement, is tried again
// every 50 ms for two seconds (an antivirus scan, the indexer); a hold that
// stays is refused with the "in use" message naming the file (IoError
// kAccessDenied with msg::kFileInUse), the file as it was, no temporary left.
// A replacement first renames the temporary through its own handle with POSIX
// semantics (SetFileInformationByHandle, FileRenameInfoEx), which replaces a
// target that others hold open with delete sharing; where the system or file
// system lacks it (Wine 8, FAT, many network shares) it falls back to
// MoveFileEx, which no open handle on the target may stand in the way of.
//
// A limit on file size (ulimit -f) does not end the process: the file layer
// ignores SIGXFSZ for the whole process from its start, so that a write past
// the limit fails with EFBIG like any other failed write ("File too large: it
// would grow past the limit on file size of N bytes"), the temporary removed.
//
// Failures raise IoError naming the file. A folder where no file may be
// created gives "cannot create a file in FOLDER: File access denied".
#pragma once

#include "core/file/FileIO.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace fileio {

// A file's identity: its device and inode (volume serial and file index on
// Windows).
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// The identity of the file at path, a symbolic link followed (or not).
// Nothing when nothing is there.
std::optional<FileId> IdOf(const std::string& path, bool followLink = true);

struct OutputOptions;

class TempFile {
  public:
    explicit TempFile(const std::string& target);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(const void* data, std::size_t n);
    // Starts the disk writes of everything written so far without waiting
    // (Linux; elsewhere nothing): for a writer that has other work before it
    // commits.
    void StartDiskWrites();
    std::uint64_t Size() const { return size_; }

    enum class Rule { Replace, NoReplace };
    // mode: the permission bits the file gets (ignored on Windows).
    void Commit(unsigned mode, Rule rule = Rule::Replace);

    const std::string& Target() const { return target_; }
    const std::string& Path() const { return path_; }

  private:
    friend class LockedTrack;
    friend void
    WriteOutput(const std::string&,
                const std::function<void(const std::function<void(const void*, std::size_t)>&)>&,
                const OutputOptions&);
    void Discard() noexcept;

    std::string target_;
    std::string path_;
    std::string name_;       // the temporary's own name inside the folder
    std::string targetName_; // the target's name inside the folder
    std::uint64_t size_ = 0;
    std::uint64_t writtenBackTo_ = 0; // Linux: the disk writes started so far
    std::intptr_t handle_ = -1;
    std::intptr_t folder_ = -1; // POSIX: the folder, open
    int slot_ = -1;             // POSIX: its place in the signal handler's list
    bool committed_ = false;
    // Set by LockedTrack: the temporary is locked before it replaces the
    // track, and its handle is kept open (in keptHandle_) after the commit.
    bool keepHandle_ = false;
    std::intptr_t keptHandle_ = -1;
    // The owner (POSIX) or the attributes (Windows) to give the file.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> owner_;
    unsigned attributes_ = 0;
};

struct OutputOptions {
    bool replace = true;             // an existing file may be replaced
    std::vector<std::string> inputs; // files the output must never be
    std::optional<unsigned> mode;    // permission bits of a new file
};

void WriteOutput(const std::string& path, std::span<const std::uint8_t> data,
                 const OutputOptions& options);
void WriteOutput(const std::string& path, const std::string& text, const OutputOptions& options);
// The same for contents streamed in: produce is called once and hands every
// piece, in order, to the writer it is given.
using OutputWriter = std::function<void(const void* data, std::size_t n)>;
void WriteOutput(const std::string& path, const std::function<void(const OutputWriter&)>& produce,
                 const OutputOptions& options);

// The permission bits (0777) of the file at path, symbolic link followed,
// without the set-user-id, set-group-id and sticky bits; 0644 on Windows.
unsigned PermissionBits(const std::string& path);

class LockedTrack {
  public:
    explicit LockedTrack(const std::string& path);
    ~LockedTrack();
    LockedTrack(const LockedTrack&) = delete;
    LockedTrack& operator=(const LockedTrack&) = delete;

    std::uint64_t Size() const;
    void ReadAt(std::uint64_t pos, void* buffer, std::size_t n) const;
    // Replaces the track file with data, atomically, keeping the lock.
    void Replace(std::span<const std::uint8_t> data);
    // The same in two steps, for contents streamed in: the temporary beside
    // the track, then its commit over the track.
    std::unique_ptr<TempFile> BeginRewrite();
    void CommitRewrite(TempFile& temp);

    // The path given, and the file it names (a link's target).
    const std::string& Path() const { return path_; }
    const std::string& Target() const;

    struct State;

  private:
    std::string path_;
    std::shared_ptr<State> state_;
};

} // namespace fileio
