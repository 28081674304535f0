/*
 * A small dialog with one file-name field for GP4.EXE's location and an OK button. Whenever the
 * field changes to the name of an existing file, that file's size is read and compared with
 * kGp4ExeSize, and any other size is told in an information message. The name stays in the field
 * either way. OK only accepts the dialog.
 */
#include "ui/KestrumSetGP4Location.h"

#include "core/Gp4Exe.h"
#include "core/base/Format.h"
#include "core/base/Messages.h"
#include "core/file/FileIO.h"
#include "ui/DpiScale.h"
#include "ui/FileNameEdit.h"
#include "ui/QtUi.h"
#include "ui/UiGuard.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

TFGP4Location::TFGP4Location(QWidget* parent)
    : QDialog(parent), LGP4EXELocation(new QLabel(ToQt(msg::kLocationLabel), this)),
      FEGP4EXE(new FileNameEdit(this)), BOK(new QPushButton(ToQt(msg::kButtonOK), this)) {
    setObjectName(QStringLiteral("FGP4Location"));
    setWindowTitle(ToQt(msg::kLocationCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    LGP4EXELocation->setObjectName(QStringLiteral("LGP4EXELocation"));
    FEGP4EXE->setObjectName(QStringLiteral("FEGP4EXE"));
    FEGP4EXE->SetFilter(ToQt(msg::kExeFilter));
    BOK->setObjectName(QStringLiteral("BOK"));
    BOK->setDefault(true);

    PlaceAt(LGP4EXELocation, 8, 12, 110, 13);
    PlaceAt(FEGP4EXE, 128, 8, 233, 21);
    PlaceAt(BOK, 296, 44, 75, 21);
    FixClientSize(this, 382, 75);
    FitFontToCaptions(this, {LGP4EXELocation, BOK});
    setTabOrder(FEGP4EXE, BOK);

    ConnectGuarded(FEGP4EXE, &FileNameEdit::Changed, this, [this] { FEGP4EXEChange(); });
    ConnectGuarded(BOK, &QPushButton::clicked, this, [this] { accept(); });
}

void TFGP4Location::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, so centring and focus happen only when the
    // program itself shows the dialog.
    if (event->spontaneous())
        return;
    CenterOnScreen(this);
    FEGP4EXE->setFocus();
}

void TFGP4Location::FEGP4EXEChange() {
    const std::string name = FEGP4EXE->FileNameUtf8();
    // A name of no existing file, such as an empty or half-typed one, is not checked at all.
    if (!fileio::FileExists(name))
        return;
    std::uint64_t size = 0;
    {
        // The inner block closes the file as soon as its size is known, before any message box can
        // appear.
        fileio::BinaryFile file(name, fileio::Access::ReadOnly);
        size = file.Size();
    }
    if (size == kGp4ExeSize)
        return;
    // The message only informs; nothing is refused, and the field keeps the wrong file's name.
    Ui().ShowMessage(MessageType::Information,
                     Format(msg::kWrongExe, static_cast<unsigned long long>(kGp4ExeSize)));
}
