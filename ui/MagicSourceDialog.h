// The small dialog that asks which magic data to open in the magic data
// editor, or to compare with: the track file or the magic data file named in
// the main window, the built-in record of a track of GP4.EXE, and for a
// reference also the record as it was opened or another file. Only the
// sources that are there are offered; the first of them is chosen.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

enum class MagicSourceKind { Opened, TrackFile, MagicFile, Exe, OtherFile };

struct MagicSourceChoice {
    MagicSourceKind kind = MagicSourceKind::TrackFile;
    int track = 1; // of GP4.EXE, 1 to 17
};

// What there is to choose from. An empty path is not offered.
struct MagicSourceOffer {
    bool reference = false; // a reference: "as opened" and another file are offered too
    QString trackFile;
    QString magicFile;
    bool exe = false;
};

class TFMagicSource : public QDialog {
    Q_OBJECT

  public:
    explicit TFMagicSource(const MagicSourceOffer& offer, QWidget* parent = nullptr);

    MagicSourceChoice Choice() const;

    QLabel* LPrompt;
    QRadioButton* RBOpened;
    QRadioButton* RBTrackFile;
    QRadioButton* RBMagicFile;
    QRadioButton* RBExe;
    QSpinBox* SEExeTrack;
    QRadioButton* RBOtherFile;
    QPushButton* BOK;
    QPushButton* BCancel;
};
