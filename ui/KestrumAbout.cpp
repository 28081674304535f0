/*
 * Builds the About dialog at fixed 96-DPI coordinates: a white image panel on the left, version
 * and author labels, the credits and an OK button. The credits sit in a text edit inside a
 * disabled panel and are given the button colours in every colour group, so they look normal while
 * taking no focus and no scrolling. Once the client size is fixed the font is shrunk until the two
 * labels and OK fit their boxes. Each show made by the program centres the dialog and puts the
 * focus on OK.
 */
#include "ui/KestrumAbout.h"

#include "core/base/Messages.h"
#include "ui/DpiScale.h"
#include "ui/QtText.h"
#include "ui/UiGuard.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

TFAbout::TFAbout(QWidget* parent)
    : QDialog(parent), ImagePanel(new QFrame(this)),
      LProgramVersion(new QLabel(ToQt(msg::kProgramVersion), this)),
      LAuthor(new QLabel(ToQt(msg::kAuthorLine), this)), PAbout(new QWidget(this)),
      MCredits(new QTextEdit(PAbout)), BOK(new QPushButton(ToQt(msg::kButtonOK), this)) {
    setObjectName(QStringLiteral("FAbout"));
    setWindowTitle(ToQt(msg::kAboutCaption));
    // Only a title and a close button: no help, minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    ImagePanel->setObjectName(QStringLiteral("Panel1"));
    ImagePanel->setAutoFillBackground(true);
    QPalette white = ImagePanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    ImagePanel->setPalette(white);
    // Units are 96-DPI pixels scaled by PlaceAt; the panel spans the whole 193-unit height of the
    // client area.
    PlaceAt(ImagePanel, 0, 0, 105, 193);

    LProgramVersion->setObjectName(QStringLiteral("LProgramVersion"));
    LProgramVersion->setAlignment(Qt::AlignCenter);
    PlaceAt(LProgramVersion, 112, 12, 170, 16);
    LAuthor->setObjectName(QStringLiteral("LAuthor"));
    LAuthor->setAlignment(Qt::AlignCenter);
    PlaceAt(LAuthor, 112, 32, 170, 16);

    // The credits can be neither focused, edited nor scrolled: their panel is disabled. They
    // still read like normal text, not greyed out.
    PAbout->setObjectName(QStringLiteral("PAbout"));
    PlaceAt(PAbout, 112, 56, 170, 101);
    MCredits->setObjectName(QStringLiteral("MCredits"));
    // These numbers are already pixels, taken from the panel PlaceAt sized, so the text fills the
    // panel exactly.
    MCredits->setGeometry(0, 0, PAbout->width(), PAbout->height());
    MCredits->setReadOnly(true);
    MCredits->setFrameShape(QFrame::NoFrame);
    MCredits->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MCredits->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MCredits->setPlainText(ToQt(msg::kCredits));
    QTextCursor all(MCredits->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // The cursor selects the whole document, so the centred alignment is merged into every
    // paragraph of the credits.
    all.mergeBlockFormat(centred);
    QPalette face = MCredits->palette();
    // Disabled is set along with Active and Inactive because it is the group in use once the panel
    // is disabled below.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        face.setColor(group, QPalette::Base, face.color(QPalette::Active, QPalette::Button));
        face.setColor(group, QPalette::Text, face.color(QPalette::Active, QPalette::ButtonText));
    }
    MCredits->setPalette(face);
    // Disabling the parent disables the text edit too, which is what keeps it from focus,
    // selection and scrolling.
    PAbout->setEnabled(false);

    BOK->setObjectName(QStringLiteral("BOK"));
    BOK->setDefault(true);
    PlaceAt(BOK, 159, 164, 75, 21);
    ConnectGuarded(BOK, &QPushButton::clicked, this, [this] { accept(); });

    FixClientSize(this, 284, 193);
    // Only these three captions are measured; the credits do not take part.
    FitFontToCaptions(this, {LProgramVersion, LAuthor, BOK});
}

void TFAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore from minimised; only a
    // show made by the program recentres and refocuses.
    if (event->spontaneous())
        return;
    CenterOnScreen(this);
    BOK->setFocus();
}
