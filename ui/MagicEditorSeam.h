// What the magic data editor uses of the main window: the files named in its
// two fields and whether GP4.EXE's track table was read. The main window
// implements it, so that the editor needs nothing else of the main window and
// the main window may open the editor.
#pragma once

#include <string>

class MagicEditorSeam {
  public:
    virtual ~MagicEditorSeam() = default;
    // The track file named in the track field, empty when it names no existing file.
    virtual std::string TrackFilePath() const = 0;
    // The magic text file named in the magic field, empty when it names no existing file.
    virtual std::string MagicFilePath() const = 0;
    // GP4.EXE's table of built-in records was read (kestrum::TrackTable, kestrum::Gp4ExePath).
    virtual bool ExeTableRead() const = 0;
};
