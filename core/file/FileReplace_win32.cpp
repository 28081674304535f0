// Win32 implementation of temporaries, outputs and locked track files (see
// FileReplace.h).
#include "core/file/FileReplace.h"

#include "core/base/Format.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/file/FileIO_win32.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

namespace fileio {
namespace {

using namespace win32;

// ---- Interruption ------------------------------------------------------------

// The temporaries in progress, which a console event (Ctrl+C, Ctrl+Break, the
// console window closed, log-off, shutdown) removes before the process ends.
// The handler runs on a thread of its own: it takes the same lock as every
// creation and commit of a temporary and never gives it back, so that no
// temporary appears and none replaces its target once it has begun.
SRWLOCK gLiveLock = SRWLOCK_INIT;
struct LiveTemporary {
    int slot;
    std::wstring path;
};
// Never destroyed: the handler may run while the process is ending.
std::vector<LiveTemporary>& LiveTemporaries() {
    static auto* live = new std::vector<LiveTemporary>;
    return *live;
}
int gNextSlot = 0;

class LiveLock {
  public:
    LiveLock() { ::AcquireSRWLockExclusive(&gLiveLock); }
    ~LiveLock() { ::ReleaseSRWLockExclusive(&gLiveLock); }
    LiveLock(const LiveLock&) = delete;
    LiveLock& operator=(const LiveLock&) = delete;
};

// The exit status of a process ended by a console event, as a shell reports
// the signal of the same meaning: 130 for an interrupt from the keyboard, 129
// for the console going away, 143 for the system asking programs to end.
int StatusForConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        return 130;
    case CTRL_CLOSE_EVENT:
        return 129;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        return 143;
    default:
        return 0;
    }
}

BOOL WINAPI RemoveLiveTemporaries(DWORD event) {
    const int status = StatusForConsoleEvent(event);
    if (status == 0)
        return FALSE;
    ::AcquireSRWLockExclusive(&gLiveLock); // kept until the process is gone
    for (const LiveTemporary& t : LiveTemporaries())
        ::DeleteFileW(t.path.c_str());
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
    return TRUE;
}

// Installed once, before the first temporary or lock; a process started with
// Ctrl+C ignored keeps ignoring it.
void InstallConsoleCleanup() {
    static const bool installed = ::SetConsoleCtrlHandler(RemoveLiveTemporaries, TRUE) != 0;
    (void)installed;
}

// Installed as the program starts too, so that Ctrl+C ends a command with 130
// whether or not a temporary is in progress yet.
[[maybe_unused]] const bool gConsoleCleanupAtStart = [] {
    InstallConsoleCleanup();
    return true;
}();

void UnlistTemporary(int slot) {
    std::erase_if(LiveTemporaries(), [slot](const LiveTemporary& t) { return t.slot == slot; });
}

// ---- Files held by other programs ------------------------------------------

bool IsHoldError(DWORD e) {
    return e == ERROR_SHARING_VIOLATION || e == ERROR_ACCESS_DENIED || e == ERROR_LOCK_VIOLATION;
}

// After a replacement refused with a hold error: whether another program has
// the file open (rather than the user lacking the right to replace it). A file
// that may be opened for deletion could be replaced but for an open handle.
bool HeldByAnotherProgram(const std::wstring& wide) {
    HANDLE h =
        ::CreateFileW(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(h);
    return true;
}

// Opens an existing file for reading, shared with everyone; a file another
// program holds without sharing is waited for, then refused as in use.
HANDLE OpenShared(const std::wstring& wide, const std::string& path) {
    return OpenWaitingOutHolds(wide, path, GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

// Renames the open file h to target, replacing it with POSIX semantics: a
// target that others hold open with delete sharing is replaced all the same
// (Windows 10 1809 and later, on NTFS). False with the error set otherwise.
bool RenameOverByHandle(HANDLE h, const std::wstring& target) {
    // FILE_RENAME_INFO with the flags of FileRenameInfoEx, declared here as
    // older headers lack them.
    constexpr DWORD kReplaceIfExists = 0x1;
    constexpr DWORD kPosixSemantics = 0x2;
    constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
    const std::size_t bytes = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
    std::vector<std::uint8_t> buffer(bytes, 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    // The Flags member overlays ReplaceIfExists in the Ex form.
    const DWORD flags = kReplaceIfExists | kPosixSemantics;
    std::memcpy(info, &flags, sizeof flags);
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, target.data(), target.size() * sizeof(wchar_t));
    return ::SetFileInformationByHandle(h, kFileRenameInfoEx, info, static_cast<DWORD>(bytes)) != 0;
}

// The errors of a system or file system without that rename.
bool RenameUnsupported(DWORD e) {
    return e == ERROR_INVALID_PARAMETER || e == ERROR_NOT_SUPPORTED ||
           e == ERROR_INVALID_FUNCTION || e == ERROR_CALL_NOT_IMPLEMENTED;
}

// ---- The lock of a track file ----------------------------------------------

// Writers of one track file take turns through a named mutex made from the
// file's identity, waited for without any handle to the file open: a waiting
// writer's handle would stop the rename of the writer before it. A mutex whose
// owner died is handed to the next waiter (WAIT_ABANDONED), and the file is
// intact then, as every change is a rename.
std::wstring TrackMutexName(const FileId& id) {
    wchar_t name[80];
    std::swprintf(name, sizeof name / sizeof name[0], L"Local\\torvex4-track-%016llx-%016llx",
                  static_cast<unsigned long long>(id.device),
                  static_cast<unsigned long long>(id.inode));
    return name;
}

HANDLE AcquireTrackMutex(const FileId& id, const std::string& path) {
    HANDLE m = ::CreateMutexW(nullptr, FALSE, TrackMutexName(id).c_str());
    if (m == nullptr)
        Fail(path);
    const DWORD r = ::WaitForSingleObject(m, INFINITE);
    if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) {
        const DWORD e = ::GetLastError();
        ::CloseHandle(m);
        Fail(path, e);
    }
    return m;
}

void ReleaseTrackMutex(HANDLE m) {
    if (m == nullptr)
        return;
    ::ReleaseMutex(m);
    ::CloseHandle(m);
}

std::optional<FileId> IdOfHandle(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h, &info))
        return std::nullopt;
    return FileId{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<FileId> IdOfWide(const std::wstring& wide, bool followLink) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (!followLink)
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE h = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const std::optional<FileId> id = IdOfHandle(h);
    ::CloseHandle(h);
    return id;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/:");
    if (slash == std::string::npos)
        return ".";
    return path.substr(0, slash == 0 ? 1 : slash);
}

[[noreturn]] void CannotCreateIn(const std::string& target, DWORD e) {
    const int code = CodeForWin32Error(e);
    throw IoError(code, target,
                  Format(msg::kCannotCreateIn, FolderOf(target).c_str()) + ": " +
                      IoErrorMessage(code));
}

// A device name (NUL, CON, COM1, \\.\...): written in place, never replaced.
bool IsDevice(const std::string& path) {
    if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0)
        return true;
    const auto slash = path.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (name == "NUL" || name == "CON" || name == "PRN" || name == "AUX")
        return true;
    return name.size() == 4 && (name.rfind("COM", 0) == 0 || name.rfind("LPT", 0) == 0) &&
           name[3] >= '1' && name[3] <= '9';
}

} // namespace

// ---- TempFile --------------------------------------------------------------

TempFile::TempFile(const std::string& target) : target_(target) {
    const std::wstring wide = Widen(target);
    if (wide.empty())
        Fail(target, ERROR_FILE_NOT_FOUND);
    InstallConsoleCleanup();
    HANDLE h = INVALID_HANDLE_VALUE;
    std::wstring temp;
    for (int attempt = 0; attempt < 16 && h == INVALID_HANDLE_VALUE; ++attempt) {
        temp = TempNameFor(wide);
        // Created and listed under the lock, so that a console event never
        // finds a temporary it does not know.
        LiveLock lock;
        // Delete access: the temporary is renamed through its own handle.
        h = ::CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                          FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD e = ::GetLastError();
            if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS)
                continue;
            if (e == ERROR_ACCESS_DENIED || e == ERROR_WRITE_PROTECT)
                CannotCreateIn(target, e);
            Fail(target, e);
        }
        slot_ = gNextSlot++;
        LiveTemporaries().push_back({slot_, temp});
    }
    if (h == INVALID_HANDLE_VALUE)
        Fail(target, ERROR_FILE_EXISTS);
    handle_ = reinterpret_cast<std::intptr_t>(h);
    path_ = Narrow(temp.data(), temp.size());
}

void TempFile::Discard() noexcept {
    LiveLock lock;
    if (handle_ != -1)
        ::CloseHandle(H(handle_));
    handle_ = -1;
    if (!committed_) {
        for (const LiveTemporary& t : LiveTemporaries())
            if (t.slot == slot_)
                ::DeleteFileW(t.path.c_str());
    }
    UnlistTemporary(slot_);
    slot_ = -1;
}

TempFile::~TempFile() {
    Discard();
    if (keptHandle_ != -1)
        ::CloseHandle(H(keptHandle_));
}

void TempFile::Write(const void* data, std::size_t n) {
    WriteAllAt(H(handle_), size_, static_cast<const std::uint8_t*>(data), n, target_);
    size_ += n;
}

void TempFile::StartDiskWrites() {
    // Windows writes back on its own; the sync in Commit() waits for it.
    writtenBackTo_ = size_;
}

void TempFile::Commit(unsigned /*mode*/, Rule rule) {
    if (!::FlushFileBuffers(H(handle_)))
        Fail(target_);
    const std::wstring from = Widen(path_);
    const std::wstring to = Widen(target_);
    const bool replace = rule == Rule::Replace;
    // A target that another program holds open is tried again for a while:
    // most holds (a scan, the indexer) end within a second.
    const ULONGLONG deadline = ::GetTickCount64() + kHoldWaitMs;
    DWORD e = 0;
    for (;;) {
        {
            LiveLock lock;
            e = 0;
            bool moved = false;
            if (replace && handle_ != -1) {
                moved = RenameOverByHandle(H(handle_), to);
                if (!moved)
                    e = ::GetLastError();
            }
            if (!moved && (e == 0 || RenameUnsupported(e))) {
                // The classic move, which nothing open may stand in the way of:
                // the temporary's own handle goes first.
                if (handle_ != -1 && !::CloseHandle(H(handle_))) {
                    handle_ = -1;
                    Fail(target_);
                }
                handle_ = -1;
                DWORD flags = MOVEFILE_WRITE_THROUGH;
                if (replace)
                    flags |= MOVEFILE_REPLACE_EXISTING;
                moved = ::MoveFileExW(from.c_str(), to.c_str(), flags) != 0;
                e = moved ? 0 : ::GetLastError();
            }
            if (moved) {
                committed_ = true;
                UnlistTemporary(slot_);
                slot_ = -1;
                break;
            }
        }
        if (!replace || !IsHoldError(e) || ::GetTickCount64() >= deadline)
            break;
        ::Sleep(kHoldRetryMs);
    }
    if (!committed_) {
        if (replace && IsHoldError(e) && HeldByAnotherProgram(to))
            FailInUse(target_);
        Fail(target_, e);
    }
    if (attributes_ != 0)
        ::SetFileAttributesW(to.c_str(), attributes_);
    if (handle_ != -1) {
        // Renamed through its handle, which now reads the target.
        if (keepHandle_)
            keptHandle_ = handle_;
        else
            ::CloseHandle(H(handle_));
        handle_ = -1;
    }
}

// ---- Outputs ---------------------------------------------------------------

std::optional<FileId> IdOf(const std::string& path, bool followLink) {
    try {
        return IdOfWide(Widen(path), followLink);
    } catch (const IoError&) {
        return std::nullopt;
    }
}

unsigned PermissionBits(const std::string&) {
    return 0644;
}

void WriteOutput(const std::string& path, const std::function<void(const OutputWriter&)>& produce,
                 const OutputOptions& options) {
    const std::wstring wide = Widen(path);
    if (wide.empty())
        Fail(path, ERROR_FILE_NOT_FOUND);
    const std::optional<FileId> id = IdOfWide(wide, false);
    for (const std::string& input : options.inputs)
        for (bool follow : {true, false}) {
            const std::optional<FileId> in = IdOf(input, follow);
            if (id && in && *id == *in) {
                throw Error(Format(msg::kOutputIsInput, input.c_str()), path);
            }
        }
    if (IsDevice(path)) {
        HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            Fail(path);
        try {
            produce([&](const void* piece, std::size_t n) {
                const auto* data = static_cast<const std::uint8_t*>(piece);
                DWORD written = 0;
                std::size_t done = 0;
                while (done < n) {
                    const DWORD chunk =
                        static_cast<DWORD>(n - done < kMaxChunk ? n - done : kMaxChunk);
                    if (!::WriteFile(h, data + done, chunk, &written, nullptr))
                        Fail(path);
                    if (written == 0)
                        throw IoError(IoError::kDiskFull, path);
                    done += written;
                }
            });
        } catch (...) {
            ::CloseHandle(h);
            throw;
        }
        ::CloseHandle(h);
        return;
    }
    const DWORD attributes = AttributesOf(wide);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (IsFolder(attributes))
        Fail(path, ERROR_ACCESS_DENIED);
    if (exists && !options.replace)
        Fail(path, ERROR_FILE_EXISTS);
    const bool link = exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (exists && !link && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        Fail(path, ERROR_ACCESS_DENIED);

    TempFile temp(path);
    if (exists && !link)
        temp.attributes_ = attributes & kKeptAttributes;
    produce([&](const void* data, std::size_t n) { temp.Write(data, n); });
    temp.Commit(0, options.replace ? TempFile::Rule::Replace : TempFile::Rule::NoReplace);
}

// ---- LockedTrack -----------------------------------------------------------

struct LockedTrack::State {
    std::string target;
    HANDLE handle = INVALID_HANDLE_VALUE;
    HANDLE mutex = nullptr; // the track's lock (above)
    ~State() {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
        ReleaseTrackMutex(mutex);
    }
};

namespace {

std::vector<std::weak_ptr<LockedTrack::State>>& HeldLocks() {
    static std::vector<std::weak_ptr<LockedTrack::State>> held;
    return held;
}

} // namespace

LockedTrack::LockedTrack(const std::string& path) : path_(path) {
    const std::wstring given = Widen(path);
    if (given.empty())
        Fail(path, ERROR_FILE_NOT_FOUND);
    const std::wstring wide = ResolveTarget(given);
    const std::string target = wide == given ? path : Narrow(wide.data(), wide.size());
    auto& held = HeldLocks();
    std::erase_if(held, [](const auto& w) { return w.expired(); });
    for (const auto& w : held)
        if (auto s = w.lock(); s && s->target == target) {
            state_ = s;
            return;
        }

    InstallConsoleCleanup();
    auto state = std::make_shared<State>();
    state->target = target;
    for (;;) {
        // The file's identity names its lock; no handle stays open while the
        // lock is waited for.
        HANDLE h = OpenShared(wide, path);
        const std::optional<FileId> id = IdOfHandle(h);
        const DWORD e = ::GetLastError();
        ::CloseHandle(h);
        if (!id)
            Fail(path, e);
        HANDLE m = AcquireTrackMutex(*id, path);
        try {
            h = OpenShared(wide, path);
        } catch (...) {
            ReleaseTrackMutex(m);
            throw;
        }
        // The writer we waited for may have moved a new file over this one:
        // then the new file's lock is the one to take.
        if (IdOfHandle(h) == id) {
            state->handle = h;
            state->mutex = m;
            break;
        }
        ::CloseHandle(h);
        ReleaseTrackMutex(m);
    }
    state_ = state;
    held.push_back(state);
}

LockedTrack::~LockedTrack() = default;

const std::string& LockedTrack::Target() const {
    return state_->target;
}

std::uint64_t LockedTrack::Size() const {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(state_->handle, &size))
        Fail(path_);
    return static_cast<std::uint64_t>(size.QuadPart);
}

void LockedTrack::ReadAt(std::uint64_t pos, void* buffer, std::size_t n) const {
    ReadAllAt(state_->handle, pos, static_cast<std::uint8_t*>(buffer), n, path_);
}

std::unique_ptr<TempFile> LockedTrack::BeginRewrite() {
    const DWORD old = AttributesOf(Widen(state_->target));
    auto temp = std::make_unique<TempFile>(state_->target);
    temp->keepHandle_ = true;
    // "Archive only": the kept attributes without read-only.
    temp->attributes_ = old != INVALID_FILE_ATTRIBUTES && (old & kKeptAttributes) != 0
                            ? old & kKeptAttributes
                            : FILE_ATTRIBUTE_NORMAL;
    return temp;
}

void LockedTrack::CommitRewrite(TempFile& temp) {
    const std::wstring target = Widen(state_->target);
    // Only the holder of the lock of the file at the path replaces it; a file
    // that is not the one locked was replaced by a program that does not lock.
    if (IdOfHandle(state_->handle) != IdOfWide(target, true))
        throw Error(msg::kTrackChangedMeanwhile, path_);
    // The new file's lock is taken before it takes the track's place, so that
    // no other writer slips in between.
    const std::optional<FileId> newId = IdOfHandle(H(temp.handle_));
    if (!newId)
        Fail(path_);
    HANDLE newMutex = AcquireTrackMutex(*newId, path_);
    // Our own handle must not stand in the way of the classic move.
    ::CloseHandle(state_->handle);
    state_->handle = INVALID_HANDLE_VALUE;
    const DWORD old = AttributesOf(target);
    // A read-only target refuses to be replaced: the flag goes first and
    // comes back when the replacement fails.
    const bool readOnly = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) != 0;
    try {
        if (readOnly && !::SetFileAttributesW(target.c_str(),
                                              old & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)))
            Fail(path_);
        temp.Commit(0);
    } catch (...) {
        if (readOnly)
            ::SetFileAttributesW(target.c_str(), old);
        ReleaseTrackMutex(newMutex);
        // The old file, still the track, read again through a handle of ours.
        state_->handle = ::CreateFileW(target.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        throw;
    }
    // The new file read through a handle shared with everyone, or else through
    // the temporary's own.
    HANDLE reopened = ::CreateFileW(target.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (reopened != INVALID_HANDLE_VALUE && IdOfHandle(reopened) != newId) {
        ::CloseHandle(reopened);
        reopened = INVALID_HANDLE_VALUE;
    }
    if (reopened != INVALID_HANDLE_VALUE) {
        state_->handle = reopened;
        if (temp.keptHandle_ != -1)
            ::CloseHandle(H(temp.keptHandle_));
    } else {
        state_->handle = temp.keptHandle_ != -1 ? H(temp.keptHandle_) : INVALID_HANDLE_VALUE;
    }
    temp.keptHandle_ = -1;
    ReleaseTrackMutex(state_->mutex);
    state_->mutex = newMutex;
}

} // namespace fileio
