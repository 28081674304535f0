/*
 * Builds a radio-button dialog from a MagicSourceOffer and reads the checked button back as a
 * MagicSourceChoice. Each source is a button that is hidden and disabled when not offered, so the
 * layout keeps one order while only the offered sources show. GP4.EXE's choice carries a track
 * spin box, enabled only while that button is checked. The constructor checks the first enabled
 * button in layout order.
 */
#include "ui/MagicSourceDialog.h"

#include "core/base/Format.h"
#include "core/base/Messages.h"
#include "core/exe/ExeTable.h"
#include "ui/QtText.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// offered sets both visibility and enablement; the default choice looks at isEnabled, so a hidden
// button is never checked by default.
QRadioButton* MakeChoice(const QString& caption, const char* name, bool offered, QWidget* parent) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(ToQt(name));
    button->setVisible(offered);
    button->setEnabled(offered);
    return button;
}

// The path is shown with the platform's separators, passed through Format as UTF-8 and converted
// back.
QString Named(const char* format, const QString& path) {
    return ToQt(Format(format, FromQt(QDir::toNativeSeparators(path)).c_str()));
}

} // namespace

TFMagicSource::TFMagicSource(const MagicSourceOffer& offer, QWidget* parent)
    : QDialog(parent), LPrompt(new QLabel(ToQt(offer.reference ? msg::kMagicSourceReferencePrompt
                                                               : msg::kMagicSourceOpenPrompt),
                                          this)),
      RBOpened(MakeChoice(ToQt(msg::kMagicSourceOpened), "RBOpened", offer.reference, this)),
      RBTrackFile(MakeChoice(Named(msg::kMagicSourceTrackFile, offer.trackFile), "RBTrackFile",
                             !offer.trackFile.isEmpty(), this)),
      RBMagicFile(MakeChoice(Named(msg::kMagicSourceMagicFile, offer.magicFile), "RBMagicFile",
                             !offer.magicFile.isEmpty(), this)),
      RBExe(MakeChoice(ToQt(msg::kMagicSourceExe), "RBExe", offer.exe, this)),
      SEExeTrack(new QSpinBox(this)), RBOtherFile(MakeChoice(ToQt(msg::kMagicSourceOtherFile),
                                                             "RBOtherFile", offer.reference, this)),
      BOK(new QPushButton(ToQt(msg::kButtonOK), this)),
      BCancel(new QPushButton(ToQt(msg::kButtonCancel), this)) {
    setObjectName(QStringLiteral("FMagicSource"));
    setWindowTitle(
        ToQt(offer.reference ? msg::kMagicSourceReferenceCaption : msg::kMagicSourceOpenCaption));
    SEExeTrack->setObjectName(QStringLiteral("SEExeTrack"));
    // The spin box counts tracks from 1, as MagicSourceChoice does.
    SEExeTrack->setRange(1, kTrackCount);
    SEExeTrack->setVisible(offer.exe);
    // Disabled until RBExe is checked; the toggled connection below keeps it following that
    // button.
    SEExeTrack->setEnabled(false);
    BOK->setObjectName(QStringLiteral("BOK"));
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BOK->setDefault(true);

    auto* exeRow = new QHBoxLayout;
    exeRow->addWidget(RBExe);
    exeRow->addWidget(SEExeTrack);
    exeRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BOK);
    buttons->addWidget(BCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LPrompt);
    layout->addWidget(RBOpened);
    layout->addWidget(RBTrackFile);
    layout->addWidget(RBMagicFile);
    layout->addLayout(exeRow);
    layout->addWidget(RBOtherFile);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // A fixed size makes the dialog fit just the visible buttons.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The track number belongs to GP4.EXE's choice.
    connect(RBExe, &QRadioButton::toggled, SEExeTrack, &QSpinBox::setEnabled);
    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    // This runs after the toggled connection, so choosing RBExe as the default also enables the
    // spin box. When nothing is offered, no button is checked.
    for (QRadioButton* choice : {RBOpened, RBTrackFile, RBMagicFile, RBExe, RBOtherFile})
        if (choice->isEnabled()) {
            choice->setChecked(true);
            break;
        }
}

MagicSourceChoice TFMagicSource::Choice() const {
    MagicSourceChoice choice;
    // The track is read whatever the kind; it matters only for Exe.
    choice.track = SEExeTrack->value();
    // With no button checked, the choice falls to OtherFile.
    if (RBOpened->isChecked())
        choice.kind = MagicSourceKind::Opened;
    else if (RBTrackFile->isChecked())
        choice.kind = MagicSourceKind::TrackFile;
    else if (RBMagicFile->isChecked())
        choice.kind = MagicSourceKind::MagicFile;
    else if (RBExe->isChecked())
        choice.kind = MagicSourceKind::Exe;
    else
        choice.kind = MagicSourceKind::OtherFile;
    return choice;
}
