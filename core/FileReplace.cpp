// The parts of FileReplace.h that are the same on every system.
#include "FileReplace.h"

namespace fileio {

void WriteOutput(const std::string& path, const std::string& text, const OutputOptions& options) {
    WriteOutput(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                options);
}

} // namespace fileio
