// The stand-in components on their own (input box, message boxes, filters),
// and the look the windows must keep: client areas, captions that fit, tab
// order, frames.
#include "tests/ui/UiTestHarness.h"

#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "ui/FileNameEdit.h"
#include "ui/InputBox.h"
#include "ui/MessageBoxes.h"
#include "ui/StringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "ui/DpiScale.h"

namespace {

// Runs once with OK and once with Cancel. 300 typed characters leave 255 in the field. OK gives
// those 255, while Cancel gives back the initial "1".
TEST(InputBox, TakesAtMost255CharactersAndACancelGivesTheInitialText) {
    for (bool ok : {true, false}) {
        InputBox box(QStringLiteral("Caption"), QStringLiteral("Prompt : "), QStringLiteral("1"));
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Caption"));
        box.show();
        // Selecting all makes the typing replace the initial "1" rather than add to it.
        box.Edit()->selectAll();
        QTest::keyClicks(box.Edit(), QString(300, QLatin1Char('x')));
        EXPECT_EQ(box.Edit()->text().size(), 255);
        (ok ? box.OkButton() : box.CancelButton())->click();
        EXPECT_EQ(box.Answer(), ok ? QString(255, QLatin1Char('x')) : QStringLiteral("1"));
    }
    InputBox closed(QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("init"));
    closed.show();
    closed.Edit()->setText(QStringLiteral("typed"));
    // The close box counts as a cancel: the typed text is dropped and the initial text comes back.
    closed.close();
    EXPECT_EQ(closed.Answer(), QStringLiteral("init"));
}

// name gives the case its test name through CaseName. title is the caption the box must carry.
struct BoxCase {
    const char* name;
    MessageType type;
    const char* title;
    QMessageBox::Icon icon;
};
// GoogleTest prints a failing case with this. The title is quoted so that any byte in it stays on
// one line.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name << ": caption " << testsupport::Quoted(c.title) << ", icon "
        << static_cast<int>(c.icon);
}

class MessageBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxes, HaveTheCaptionAndIconOfTheirTypeAndOneOkButton) {
    // The CR LF pairs must come out as LF, and the empty middle line must be kept.
    auto box = MakeMessageBox(GetParam().type, "line one\r\n\r\nline three");
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8(GetParam().title));
    EXPECT_EQ(box->icon(), GetParam().icon);
    EXPECT_EQ(box->text(), QStringLiteral("line one\n\nline three"));
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->parentWidget(), nullptr) << "centred on the screen, not on a window";
}

// Error maps to the Critical icon. Plain carries the application title and no icon.
INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxes,
    ::testing::Values(BoxCase{"Warning", MessageType::Warning, "Warning", QMessageBox::Warning},
                      BoxCase{"Error", MessageType::Error, "Error", QMessageBox::Critical},
                      BoxCase{"Information", MessageType::Information, "Information",
                              QMessageBox::Information},
                      BoxCase{"Plain", MessageType::Plain, "Torvex-4", QMessageBox::NoIcon}),
    testsupport::CaseName());

TEST(ErrorBox, ShowsTheMessageWithAFinalDotUnderTheApplicationTitle) {
    auto box = MakeErrorBox(IoError(IoError::kAccessDenied));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Torvex-4"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->text(), QStringLiteral("File access denied."));
    EXPECT_EQ(MakeErrorBox(Error("Already ends."))->text(), QStringLiteral("Already ends."));
}

TEST(NameFilters, KeepTheirOrderAndListEveryFileForAllFiles) {
    const QStringList filters = QtNameFilters(QString::fromUtf8(msg::kTrackFilter));
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0], QStringLiteral("GP track files (*.dat)"));
#ifndef _WIN32
    // Only the filter list's second entry differs by platform, so it is checked only off Windows.
    EXPECT_EQ(filters[1], QStringLiteral("All files (*)"));
#endif
}

TEST(FileNameEdit, GivesTheNameWithoutSurroundingQuotesAndReportsEveryChange) {
    FileNameEdit field;
    int changes = 0;
    QObject::connect(&field, &FileNameEdit::Changed, [&] { ++changes; });
    field.SetFileName(QStringLiteral("\"/a b/c.dat\""));
    EXPECT_EQ(field.FileName(), QStringLiteral("/a b/c.dat"));
    QTest::keyClicks(field.Edit(), QStringLiteral("xy"));
    field.SetFileName(QString());
    // Four changes: the first SetFileName, one for each of the two typed characters, and the
    // clearing SetFileName.
    EXPECT_EQ(changes, 4);
}

class WindowLook : public WindowTest {
  protected:
    void SetUp() override {
        // GP4.EXE points into a folder that does not exist, so starting has a settings file to
        // read without any real game.
        WriteSettings(dir / "nowhere/GP4.EXE", "");
        Start();
    }
};

TEST_F(WindowLook, TheMainWindowKeepsItsClientAreaCaptionsAndTabOrder) {
    TFKestrum& w = Main();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Torvex - 4"));
    // Every expected size goes through Scaled, so the checks hold at any DPI.
    EXPECT_EQ(w.centralWidget()->size(), QSize(Scaled(566), Scaled(124)));
    // Equal minimum and maximum sizes fix the window's size.
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "not resizable";
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w.FETrackFile->geometry(), QRect(Scaled(96), Scaled(8), Scaled(465), Scaled(21)));
    EXPECT_EQ(w.BInsert->geometry(), QRect(Scaled(460), Scaled(76), Scaled(100), Scaled(21)));
    EXPECT_EQ(w.BEditGP4info->geometry(), QRect(Scaled(244), Scaled(76), Scaled(100), Scaled(21)));
    EXPECT_EQ(w.BEditMagic->geometry(), QRect(Scaled(352), Scaled(76), Scaled(100), Scaled(21)));
    EXPECT_EQ(w.StatusBar->geometry(), QRect(0, Scaled(105), Scaled(566), Scaled(19)));
    for (QWidget* control : std::initializer_list<QWidget*>{
             w.LTrackFile, w.LMagicFile, w.BInsert, w.CBBackup, w.BEditGP4info, w.BEditMagic})
        EXPECT_TRUE(CaptionFits(control)) << control->objectName().toStdString();
    EXPECT_FALSE(w.BInsert->isDefault());
    EXPECT_FALSE(w.CBBackup->isChecked());
    EXPECT_TRUE(w.StatusText().isEmpty());

    // Tab order from the track field, which has the focus first.
    w.BInsert->setEnabled(true);
    w.BEditGP4info->setEnabled(true);
    w.BEditMagic->setEnabled(true);
    w.activateWindow();
    // The focus is only reliable once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(QApplication::focusWidget(), w.FETrackFile->Edit());
    // Tab walks the controls in this order and wraps back to the track field.
    for (QWidget* next :
         std::initializer_list<QWidget*>{w.FEMagicFile->Edit(), w.BInsert, w.CBBackup,
                                         w.BEditGP4info, w.BEditMagic, w.FETrackFile->Edit()}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    QStringList menus;
    for (QAction* action : w.menuBar()->actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("File"), QStringLiteral("Edit"),
                                  QStringLiteral("About")}));
}

TEST_F(WindowLook, TheDialogsKeepTheirClientAreasAndCaptions) {
    EXPECT_EQ(Editor().size(), QSize(Scaled(330), Scaled(219)));
    EXPECT_EQ(Editor().windowTitle(), QStringLiteral("Edit GP4info"));
    EXPECT_EQ(Editor().BSave->text(), QStringLiteral("Save "));
    EXPECT_EQ(Editor().SGGP4Info->columnWidth(0), Scaled(100));
    EXPECT_EQ(Editor().SGGP4Info->columnWidth(1), Scaled(186));
    EXPECT_EQ(Location().size(), QSize(Scaled(382), Scaled(75)));
    EXPECT_EQ(Location().windowTitle(), QStringLiteral("Set GP4 Location"));
    EXPECT_TRUE(Location().BOK->isDefault());
    // The about box has no fixture accessor, so it is reached through windows directly.
    EXPECT_EQ(windows->FAbout.size(), QSize(Scaled(284), Scaled(193)));
    for (QWidget* control : std::initializer_list<QWidget*>{
             Editor().BSave, Editor().BCancel, Editor().BAdd, Editor().BDelete,
             Location().LGP4EXELocation, Location().BOK, windows->FAbout.LProgramVersion})
        EXPECT_TRUE(CaptionFits(control)) << control->objectName().toStdString();
    // Every dialog has a fixed size and neither a maximize nor a minimize button.
    for (QWidget* dialog :
         std::initializer_list<QWidget*>{&Editor(), &Location(), &windows->FAbout}) {
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    }
}

} // namespace
