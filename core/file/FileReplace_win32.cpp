// Win32 implementation of temporaries, outputs and locked track files (see
// FileReplace.h). Windows has no signals to clean up after: a temporary is
// removed by its destructor, and one left by a killed process carries the
// ".tmp" suffix beside its target.
#include "core/file/FileReplace.h"

#include "core/base/Format.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/file/FileIO_win32.h"

#include <cstdio>
#include <cwchar>

namespace fileio {
namespace {

using namespace win32;

// The byte locked to hold a track file: far beyond the end of any track, so
// that the lock (which Windows enforces on the locked range) never stops a
// reader of the file's contents.
constexpr DWORD kLockOffsetLow = 0xFFFFFFFEu;
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFFu;

bool LockHandle(HANDLE h) {
    OVERLAPPED o{};
    o.Offset = kLockOffsetLow;
    o.OffsetHigh = kLockOffsetHigh;
    return ::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &o) != 0;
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
    HANDLE h = INVALID_HANDLE_VALUE;
    std::wstring temp;
    for (int attempt = 0; attempt < 16 && h == INVALID_HANDLE_VALUE; ++attempt) {
        temp = TempNameFor(wide);
        h = ::CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE,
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
    }
    if (h == INVALID_HANDLE_VALUE)
        Fail(target, ERROR_FILE_EXISTS);
    handle_ = reinterpret_cast<std::intptr_t>(h);
    path_ = Narrow(temp.data(), temp.size());
}

void TempFile::Discard() noexcept {
    if (handle_ != -1)
        ::CloseHandle(H(handle_));
    handle_ = -1;
    if (!committed_ && !path_.empty()) {
        try {
            ::DeleteFileW(Widen(path_).c_str());
        } catch (...) {
        }
    }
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
    HANDLE h = H(handle_);
    if (!::FlushFileBuffers(h))
        Fail(target_);
    // Windows moves no file over one that is open: the handle goes first.
    handle_ = -1;
    if (!::CloseHandle(h))
        Fail(target_);
    const std::wstring from = Widen(path_);
    const std::wstring to = Widen(target_);
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (rule == Rule::Replace)
        flags |= MOVEFILE_REPLACE_EXISTING;
    if (!::MoveFileExW(from.c_str(), to.c_str(), flags))
        Fail(target_);
    committed_ = true;
    if (attributes_ != 0)
        ::SetFileAttributesW(to.c_str(), attributes_);
    if (keepHandle_) {
        // The new file, opened and locked again for the rest of the command.
        HANDLE kept = ::CreateFileW(to.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (kept == INVALID_HANDLE_VALUE)
            Fail(target_);
        if (!LockHandle(kept)) {
            ::CloseHandle(kept);
            Fail(target_);
        }
        keptHandle_ = reinterpret_cast<std::intptr_t>(kept);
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
                throw IoError(IoError::kOutputIsInput, path,
                              Format(msg::kOutputIsInput, input.c_str()));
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
    ~State() {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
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

    auto state = std::make_shared<State>();
    state->target = target;
    for (;;) {
        HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD e = ::GetLastError();
            Fail(path, IsFolder(AttributesOf(wide)) ? ERROR_ACCESS_DENIED : e);
        }
        if (!LockHandle(h)) {
            const DWORD e = ::GetLastError();
            ::CloseHandle(h);
            Fail(path, e);
        }
        // The writer we waited for may have moved a new file over this one.
        const std::optional<FileId> mine = IdOfHandle(h);
        if (mine && mine == IdOfWide(wide, true)) {
            state->handle = h;
            break;
        }
        ::CloseHandle(h);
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

Bytes LockedTrack::ReadAll() const {
    const std::uint64_t size = Size();
    if (size > static_cast<std::uint64_t>(SIZE_MAX / 2))
        throw IoError(ERROR_NOT_ENOUGH_MEMORY, path_);
    Bytes data(static_cast<std::size_t>(size));
    if (!data.empty())
        ReadAt(0, data.data(), data.size());
    return data;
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
    // The lock is released just before the move (Windows moves nothing over
    // an open file). A writer that took it in that moment and still found the
    // old file is stopped here, before it could replace the new one.
    if (IdOfHandle(state_->handle) != IdOfWide(target, true))
        throw IoError(IoError::kChangedMeanwhile, path_, msg::kTrackChangedMeanwhile);
    ::CloseHandle(state_->handle);
    state_->handle = INVALID_HANDLE_VALUE;
    const DWORD old = AttributesOf(target);
    // A read-only target refuses to be replaced: the flag goes first and
    // comes back when the replacement fails.
    const bool readOnly = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly && !::SetFileAttributesW(target.c_str(), old & ~FILE_ATTRIBUTE_READONLY))
        Fail(path_);
    try {
        temp.Commit(0);
    } catch (...) {
        if (readOnly)
            ::SetFileAttributesW(target.c_str(), old);
        throw;
    }
    ::CloseHandle(state_->handle);
    state_->handle = H(temp.keptHandle_);
    temp.keptHandle_ = -1;
}

} // namespace fileio
