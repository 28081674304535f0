// The location dialog's check of the file its field names, and the About box.
#include "tests/ui/UiTestHarness.h"

#include "core/Gp4Exe.h"
#include "core/base/Messages.h"
#include "ui/FileNameEdit.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const QString kWrongSize = QStringLiteral("This file doesn't appear to be the right one.\n\n"
                                          "Torvex only works with the decrypted GP4.EXE\n"
                                          "(6275072 bytes).");

class LocationDialog : public WindowTest {
  protected:
    void SetUp() override {
        WriteSettings(dir / "nowhere/GP4.EXE", "");
        Start();
        // The check starts from a state with no boxes, so every count in the tests below covers
        // only what the tests themselves cause.
        ASSERT_TRUE(ui.boxes.empty());
    }
    // The line edit inside the dialog's file name widget; typing into it or setting its text runs
    // the size check.
    QLineEdit* Field() { return Location().FEGP4EXE->Edit(); }
};

TEST_F(LocationDialog, TypingAPathTellsOfEachExistingFileOfTheWrongSizeItPasses) {
    fs::create_directory(dir / "g");
    const std::string exe = dir / "g/GP4.EXE";
    WriteSyntheticExe(exe, kGp4ExeSize);
    MakeFile("g/GP4", "short"); // passed on the way to GP4.EXE
    MakeFile("g/GP4.E", "");
    Location().show();
    Field()->setFocus();
    int expected = 0;
    std::string typed;
    // The path is typed one key at a time, and each prefix is checked as it forms. Here "…/g/GP4"
    // holds 5 bytes and "…/g/GP4.E" holds 0, so each adds one box, while the full GP4.EXE has the
    // supported size and adds none.
    for (char c : exe) {
        typed += c;
        QTest::keyClick(Field(), c);
        // One new box is expected only when the prefix typed so far names an existing regular file
        // of a size other than kGp4ExeSize.
        if (fs::is_regular_file(typed) && fs::file_size(typed) != kGp4ExeSize)
            ++expected;
        ASSERT_EQ(static_cast<int>(ui.boxes.size()), expected) << typed;
    }
#ifdef _WIN32
    // On Windows the prefix "…/g/GP4." opens the 5-byte GP4, which adds a third box.
    EXPECT_EQ(expected, 3) << "Windows drops a trailing dot: \"GP4.\" names GP4 too";
#else
    EXPECT_EQ(expected, 2);
#endif
    // Each box, whichever prefix raised it, carries the same information text, title and icon.
    for (const ShownBox& box : ui.boxes) {
        EXPECT_EQ(box.text, kWrongSize);
        EXPECT_EQ(box.title, QStringLiteral("Information"));
        EXPECT_EQ(box.icon, QMessageBox::Information);
    }
    // A folder's path shows nothing.
    Field()->setText(ToQt(dir / "g"));
    // The count is unchanged because a folder is not a regular file.
    EXPECT_EQ(static_cast<int>(ui.boxes.size()), expected);
}

TEST_F(LocationDialog, TheCheckOnlyReadsTheFileAndLeavesItsPermissionsAlone) {
    const std::string exe = MakeFile("GP4.EXE", "too short");
    // The file is left readable but not writable, so the check must work by reading alone.
    fs::permissions(exe, fs::perms::owner_read | fs::perms::group_read);
    const fs::perms before = fs::status(exe).permissions();
    Field()->setText(ToQt(exe));
    EXPECT_EQ(ui.BoxTexts(), std::vector<QString>{kWrongSize});
    // The index is guarded so that an empty list fails only the line above, not this one.
    EXPECT_TRUE(ui.boxes.empty() || ui.boxes[0].icon == QMessageBox::Information);
    // Both the permissions and the contents must be as they were before the check.
    EXPECT_EQ(fs::status(exe).permissions(), before);
    EXPECT_EQ(ReadText(exe), "too short");
}

TEST_F(LocationDialog, AFileOfTheSupportedSizeShowsNothingAndOkAcceptsAnyName) {
    const std::string exe = dir / "GP4.EXE";
    WriteSyntheticExe(exe, kGp4ExeSize);
    Field()->setText(ToQt(exe));
    // A file of exactly kGp4ExeSize bytes raises no box.
    EXPECT_TRUE(ui.boxes.empty());
    // The dialog closes with OK whatever the field holds, and with Cancel by its close box.
    Location().show();
    Location().BOK->click();
    EXPECT_EQ(Location().result(), QDialog::Accepted);
    Location().show();
    Location().close();
    EXPECT_EQ(Location().result(), QDialog::Rejected);
    // Neither closing changes the name held by the field.
    EXPECT_EQ(FromQt(Location().FEGP4EXE->FileName()), exe);
}

TEST_F(LocationDialog, TheBrowseButtonOffersGp4ExeFirstAndAnyFile) {
    QStringList filters;
    // The answer runs when the browse dialog opens: it records the dialog's filters and then picks
    // the file, which the field then shows.
    ui.answers.push_back([&](QDialog& d) {
        filters = qobject_cast<QFileDialog*>(&d)->nameFilters();
        ChooseFile(dir / "GP4.EXE")(d);
    });
    Location().FEGP4EXE->BrowseButton()->click();
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0], QStringLiteral("GP4.EXE (GP4.EXE)"));
    EXPECT_TRUE(filters[1].startsWith(QStringLiteral("All files")));
    EXPECT_EQ(FromQt(Location().FEGP4EXE->FileName()), dir / "GP4.EXE");
}

TEST_F(WindowTest, TheAboutBoxShowsTheVersionAndCreditsThatCannotBeEdited) {
    Start();
    TFAbout& about = windows->FAbout;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.LProgramVersion->text(), QStringLiteral("Torvex - 4 version 1.02"));
    const QStringList lines = about.MCredits->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Thanks to : "));
    EXPECT_TRUE(lines[1].isEmpty());
    // Both the panel and the credits memo are disabled, so the credits cannot be edited.
    EXPECT_FALSE(about.PAbout->isEnabled());
    EXPECT_FALSE(about.MCredits->isEnabled());
    about.show();
    // The focus is checked only when the box really became the active window; otherwise the check
    // passes.
    EXPECT_TRUE(about.BOK->hasFocus() || !about.isActiveWindow());
    about.BOK->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

// The credits as drawn: every line's ink sits in the middle of the text, the short lines too.
TEST_F(WindowTest, TheAboutBoxDrawsItsCreditsCentred) {
    Start();
    TFAbout& about = windows->FAbout;
    about.show();
    // Pending events are processed so the memo is laid out and painted before it is grabbed.
    QCoreApplication::processEvents();
    const QImage image = about.MCredits->viewport()->grab().toImage();
    // The colour of the top-left pixel is taken as the background, and any other colour counts as
    // ink.
    const QRgb background = image.pixel(0, 0);
    int lines = 0;
    int shortLines = 0; // where left-aligned text would be far from the right edge
    int top = -1;
    int left = image.width();
    int right = -1;
    // The loop runs one row past the bottom. That extra row scans no pixels, so a line whose ink
    // reaches the last row still gets closed and checked.
    for (int y = 0; y <= image.height(); ++y) {
        int rowLeft = image.width();
        int rowRight = -1;
        for (int x = 0; y < image.height() && x < image.width(); ++x) {
            if (image.pixel(x, y) != background) {
                rowLeft = std::min(rowLeft, x);
                rowRight = x;
            }
        }
        // A row with ink widens the current line's box; a line only ends at the next row without
        // ink.
        if (rowRight >= 0) {
            if (top < 0)
                top = y;
            left = std::min(left, rowLeft);
            right = std::max(right, rowRight);
            continue;
        }
        if (top < 0)
            continue;
        // A line of text ended: its ink is as far from the left edge as from the right one
        // (within a few pixels: "Thanks to : " ends in a blank).
        ++lines;
        SCOPED_TRACE(::testing::Message() << "line " << lines << " at y " << top);
        const int leftMargin = left;
        // For example, an image 200 pixels wide with ink from x 60 to 139 gives margins of 60 and
        // 60.
        const int rightMargin = image.width() - 1 - right;
        EXPECT_NEAR(leftMargin, rightMargin, 8);
        // A line whose ink spans less than half the width is counted as short, because only such
        // lines could show that left-aligned text is off centre.
        if (right - left < image.width() / 2)
            ++shortLines;
        top = -1;
        left = image.width();
        right = -1;
    }
    const int textLines = static_cast<int>(
        about.MCredits->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    // Each non-empty text line must show as exactly one band of ink.
    EXPECT_EQ(lines, textLines);
    EXPECT_GE(shortLines, 1);
    about.BOK->click();
}

} // namespace
