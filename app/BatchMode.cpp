/*
 * Runs the batch insertion from exactly two command-line arguments: one track file (.DAT) and one
 * magic text file (.MD, .MD2 or .MD3), given in either order. Any other argument count returns a
 * default BatchResult, and neither the interface nor the batch flag is touched. Otherwise
 * ProcessCommandLine installs a BatchUi for the run and puts the previous interface back on every
 * exit. It then makes the track file the subject of messages and calls InsertMagicData, returning
 * true with the outcome code.
 */
#include "app/BatchMode.h"

#include "app/BatchUi.h"
#include "core/InsertMagicData.h"
#include "core/KestrumVar.h"
#include "core/UserInterface.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/base/PathRules.h"
#include "core/file/FileIO.h"
#include "core/track/TrackFile.h"

// The extension is compared in ASCII upper case, so "track.dat" gives ".DAT" and classifies as
// Track.
ArgumentKind ClassifyArgument(const std::string& path) {
    const std::string ext = paths::UpperAscii(paths::ExtractFileExt(path));
    if (ext == ".DAT")
        return ArgumentKind::Track;
    if (ext == ".MD" || ext == ".MD2" || ext == ".MD3")
        return ArgumentKind::Magic;
    return ArgumentKind::Other;
}

BatchResult ProcessCommandLine(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return {};
    kestrum::BatchMode = true;

    BatchUi ui;
    UserInterface* previous = SetUi(&ui);
    // The guard's destructor runs on every return and when an exception escapes, so the interface
    // that was current before SetUi is always restored.
    struct Restore {
        UserInterface* previous;
        ~Restore() { SetUi(previous); }
    } restore{previous};

    std::string track, magic;
    if (ClassifyArgument(args[0]) == ArgumentKind::Track) {
        track = args[0];
        if (ClassifyArgument(args[1]) == ArgumentKind::Magic)
            magic = args[1];
    } else if (ClassifyArgument(args[0]) == ArgumentKind::Magic) {
        magic = args[0];
        if (ClassifyArgument(args[1]) == ArgumentKind::Track)
            track = args[1];
    }
    // Two track files, two magic files, or any other extension give the usage text and
    // kBatchNotInserted rather than an error code.
    if (track.empty() || magic.empty()) {
        ui.ShowUsage();
        return {true, kBatchNotInserted};
    }

    // Messages and errors that carry no file of their own will name the track file.
    ui.SetFile(track);
    try {
        return {true, InsertMagicData(magic, track) ? kBatchInserted : kBatchNotInserted};
    } catch (const std::exception& e) {
        // Errors of the core, and an allocation that failed ("Not enough
        // memory"): reported, the track file unchanged.
        ui.ShowError(e);
        return {true, kBatchIoError};
    }
}
