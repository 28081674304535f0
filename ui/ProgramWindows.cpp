#include "ui/ProgramWindows.h"

#include "ui/FileNameEdit.h"
#include "ui/QtUi.h"

ProgramWindows::ProgramWindows(QtUi& ui)
    : FKestrum(), FAbout(&FKestrum), FEditGP4info(&FKestrum), FGP4Location(&FKestrum),
      FEditMagic(&FKestrum), ui_(ui) {
    ui_.AttachMainWindow(&FKestrum);
    FKestrum.SetDialogs(&FAbout, &FEditGP4info, &FGP4Location);
    // The editor works on the track file named in the main window.
    FEditGP4info.SetTrackField(FKestrum.FETrackFile);
    // The magic data editor opens the files named there and inserts into its track file.
    FKestrum.SetMagicEditor(&FEditMagic);
    FEditMagic.SetHost(&FKestrum);
}

ProgramWindows::~ProgramWindows() {
    ui_.AttachMainWindow(nullptr);
}
