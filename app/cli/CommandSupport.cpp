#include "app/cli/Commands.h"

#include "core/Gp4Exe.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/base/PathRules.h"
#include "core/base/Refusal.h"
#include "core/file/FileIO.h"

#include <cstdio>
#include <new>

int RunGuarded(CliUi& ui, const std::function<int()>& step) {
    try {
        return step();
    } catch (const Error& e) {
        // What was printed for the files before comes first.
        std::fflush(stdout);
        ui.ShowError(e);
        return kExitFileProblem;
    } catch (const std::bad_alloc& e) {
        // One file too large to hold in memory; the next may fit.
        std::fflush(stdout);
        ui.ShowError(e);
        return kExitFileProblem;
    }
}

void FinishStandardOutput() {
    // Its failure is told once: the stream stays failed after it.
    static bool told = false;
    if (told)
        return;
    try {
        if (fileio::FlushStandardOutput(msg::kCliStandardOutput) == fileio::OutputEnd::Written)
            return;
    } catch (const IoError&) {
        told = true;
        throw;
    }
    told = true;
    throw StandardOutputClosed();
}

// Reads the table of exePath into kestrum::TrackTable; a file of another size
// is reported and gives false.
bool ReadTable(const std::string& exePath, CliUi& ui) {
    ui.SetFile(exePath);
    if (ReadExeTrackTable(exePath))
        return true;
    ui.ShowRefusal(ExeSizeRefusal(exePath));
    return false;
}
