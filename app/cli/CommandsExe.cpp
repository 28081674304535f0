// table, create: the built-in records of GP4.EXE.
#include "Commands.h"

#include "FileIO.h"
#include "Gp4Exe.h"
#include "IntegerRule.h"
#include "IoError.h"
#include "JsonDocuments.h"
#include "KestrumVar.h"
#include "Messages.h"
#include "PathRules.h"

#include <cstdio>

namespace {

// Reads the table of exePath into kestrum::TrackTable; a file of another size
// is reported and gives false.
bool ReadTable(const std::string& exePath, CliUi& ui) {
    ui.SetFile(exePath);
    if (ReadExeTrackTable(exePath))
        return true;
    // Gives the actual size and kGp4ExeSize in the message, both widened to unsigned long long for
    // the format.
    ui.Report(exePath, Format(msg::kCliExeRefused,
                              static_cast<unsigned long long>(fileio::FileSize(exePath)),
                              static_cast<unsigned long long>(kGp4ExeSize)));
    return false;
}

} // namespace

int RunTable(const std::string& exePath, CliUi& ui, bool json) {
    if (!ReadTable(exePath, ui))
        return kExitFileProblem;
    const std::uint64_t size = fileio::FileSize(exePath);
    int status = kExitOk;
    // One text per track number, index 0 unused; an empty text marks an entry without a problem.
    std::vector<std::string> problems(kTrackCount + 1);
    for (int track = 1; track <= kTrackCount; ++track) {
        const TrackTableEntry& e = kestrum::TrackTable[track];
        if (!json)
            std::printf("%2d %10ld %6ld\n", track, static_cast<long>(e.offset),
                        static_cast<long>(e.length));
        // An empty text from TrackEntryProblem means the entry fits the file. A problem is
        // reported, kept for the JSON document and turns the status to 1, but the loop goes on to
        // the next track.
        if (std::string problem = TrackEntryProblem(track, e, size); !problem.empty()) {
            std::fflush(stdout);
            ui.Report(exePath, problem);
            problems[static_cast<std::size_t>(track)] = problem;
            status = kExitFileProblem;
        }
    }
    if (json)
        PrintJson(TableJson(exePath, size, kestrum::TrackTable, problems));
    std::fflush(stdout);
    return status;
}

int RunCreate(const CreateArgs& args, CliUi& ui) {
    int first = 1, last = kTrackCount;
    // Accepts "all" in any letter case, or one track number from 1 to kTrackCount; anything else
    // is a UsageError raised before GP4.EXE is read.
    if (paths::LowerAscii(args.which) != "all") {
        const std::optional<std::int32_t> n = ParseTrackNumber(args.which);
        if (!n || *n < 1 || *n > kTrackCount)
            throw UsageError(Format(msg::kCliBadTrackNumber, args.which.c_str()));
        first = last = *n;
    }
    if (!ReadTable(args.exe, ui))
        return kExitFileProblem;
    // An empty dir skips this check; a named folder that does not exist stops the command before
    // any file is written.
    if (!args.dir.empty() && !fileio::DirectoryExists(args.dir))
        throw IoError(IoError::kFileNotFound, args.dir);

    int status = kExitOk;
    for (int track = first; track <= last; ++track) {
        // RunGuarded turns an Error or a failed allocation for one track into status 1, so the
        // remaining tracks are still written.
        const int done = RunGuarded(ui, [&] {
            const std::string written =
                WriteBuiltInMagicFile(args.exe, track, args.dir, args.force);
            if (written.empty())
                return kExitFileProblem; // the core has said why
            std::printf("%s\n", written.c_str());
            return kExitOk;
        });
        if (done != kExitOk)
            status = kExitFileProblem;
    }
    std::fflush(stdout);
    return status;
}
