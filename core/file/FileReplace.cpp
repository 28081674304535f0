// The parts of FileReplace.h that are the same on every system.
#include "core/file/FileReplace.h"

namespace fileio {

// Hands the whole span to the streaming overload's writer in one call, so that overload does every
// check.
void WriteOutput(const std::string& path, std::span<const std::uint8_t> data,
                 const OutputOptions& options) {
    WriteOutput(
        path, [&](const OutputWriter& write) { write(data.data(), data.size()); }, options);
}

void LockedTrack::Replace(std::span<const std::uint8_t> data) {
    std::unique_ptr<TempFile> temp = BeginRewrite();
    // If Write throws, CommitRewrite is skipped and the temporary's destructor removes it, leaving
    // the track as it was.
    temp->Write(data.data(), data.size());
    CommitRewrite(*temp);
}

void WriteOutput(const std::string& path, const std::string& text, const OutputOptions& options) {
    WriteOutput(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                options);
}

} // namespace fileio
