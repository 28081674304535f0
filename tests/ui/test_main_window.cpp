// The main window, driven through its real widgets: the enabling rules of the
// two file fields, the drop rule, F12, the first showing and the location
// command, the settings kept between runs, and whole commands.
#include "tests/ui/UiTestHarness.h"

#include "core/Gp4Exe.h"
#include "core/KestrumVar.h"
#include "core/Settings.h"
#include "core/base/Messages.h"
#include "core/base/PathRules.h"
#include "core/track/TrackFile.h"
#include "tests/oracle/TrackCheckOracle.h"
#include "ui/FileDropTarget.h"
#include "ui/FileNameEdit.h"
#include "ui/ProgramIcon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The main window after a start with a configured GP4.EXE that does not exist:
// no box, no dialog at the first showing.
class MainWindow : public WindowTest {
  protected:
    // The settings are written before Start so that the start reads this configured path; its
    // folder is never created, so the file is missing from the first showing on.
    void SetUp() override {
        WriteSettings(dir / "nowhere/GP4.EXE", "");
        Start();
    }
    // Shortcuts to the line edits inside the two file fields; typing, setText and key clicks in
    // the tests go to these edits.
    QLineEdit* TrackEdit() { return Main().FETrackFile->Edit(); }
    QLineEdit* MagicEdit() { return Main().FEMagicFile->Edit(); }
    // The three controls whose enabling the tests compare with the validity flags after each
    // change to a field.
    bool InsertEnabled() { return Main().BInsert->isEnabled(); }
    bool EditEnabled() { return Main().BEditGP4info->isEnabled(); }
    bool GetMagicEnabled() { return Main().Savemagicdatafromtrackfile1->isEnabled(); }

    // Sends a drag entry and then a drop with the given files as local-file URLs. The default
    // actions offer both copy and move, as a desktop drag usually does.
    void Drop(QWidget* onto, const std::vector<std::string>& names,
              Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
        // The MIME data lives on the stack and both events point to it, so it must outlive both
        // sendEvent calls below.
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& name : names)
            urls << QUrl::fromLocalFile(ToQt(name));
        data.setUrls(urls);
        // As the desktop does it: the drop reaches the control that took the drag's entry.
        QDragEnterEvent enter(QPoint(5, 5), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(onto, &enter);
        // A refused entry ends the drag, so no drop is sent. A move-only drag therefore leaves the
        // fields exactly as they were.
        if (!enter.isAccepted())
            return;
        QDropEvent drop(QPointF(5, 5), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(onto, &drop);
    }
};

} // namespace

TEST_F(MainWindow, TypingATrackPathLetterByLetterFollowsTheFilesItNames) {
    fs::create_directory(dir / "d");
    const std::string target = MakeFile("d/t.dat");
    MakeFile("d/t.d"); // a name the typing passes through
    const std::string magic = MakeFile("m.md3");
    // A valid magic name is set first, so the enabling of insertion follows the track field alone.
    MagicEdit()->setText(ToQt(magic));
    // A marker value, so the loop can see that LastDir moves only when an existing file is named.
    kestrum::LastDir = "unchanged/";

    TrackEdit()->setFocus();
    std::string typed;
    // The value LastDir should hold. It is not reset when a later prefix stops naming a file, so
    // once ".../d/t.d" has moved it to ".../d/", the following ".../d/t.da" must leave it there.
    std::string lastDir = kestrum::LastDir;
    // Each key adds one character, so every prefix of the full path is checked. For example,
    // ".../d/t.d" exists, ".../d/t.da" does not, and ".../d/t.dat" does again, so the flags go on,
    // off, and on.
    for (char c : target) {
        QTest::keyClick(TrackEdit(), c);
        typed += c;
        ASSERT_EQ(FromQt(TrackEdit()->text()), typed);
        // is_regular_file is false for a folder, so prefixes that name a folder, such as ".../d",
        // are expected to count as invalid.
        const bool exists = fs::is_regular_file(typed);
        EXPECT_EQ(kestrum::TrackFileValid, exists) << typed;
        EXPECT_EQ(InsertEnabled(), exists) << typed;
        EXPECT_EQ(EditEnabled(), exists) << typed;
        EXPECT_EQ(GetMagicEnabled(), exists) << typed;
        // LastDir takes the file's folder with a trailing separator, not the file's full name.
        if (exists)
            lastDir = dir / "d/";
        EXPECT_EQ(kestrum::LastDir, lastDir) << typed;
    }
    // The last prefix is the whole target, which exists.
    EXPECT_TRUE(kestrum::TrackFileValid);

    // The folder itself does not count, even when the text names it.
    TrackEdit()->setText(ToQt(dir / "d"));
    EXPECT_FALSE(kestrum::TrackFileValid);
    EXPECT_FALSE(InsertEnabled());
}

TEST_F(MainWindow, F12EmptiesBothFieldsWhicheverControlHasTheFocus) {
    const std::string track = MakeFile("t.dat");
    const std::string magic = MakeFile("m.md3");
    // Backup ticked and a status text set, so the test can check that the key touches neither.
    Main().CBBackup->setChecked(true);
    Main().SetStatusText("Done.");
    // A line edit, a check box and a button: the key must work whichever kind of control holds the
    // focus.
    for (QWidget* focus : std::vector<QWidget*>{TrackEdit(), Main().CBBackup, Main().BInsert}) {
        TrackEdit()->setText(ToQt(track));
        MagicEdit()->setText(ToQt(magic));
        ASSERT_TRUE(InsertEnabled());
        // Taken anew each round, because emptying the fields must not move the last folder.
        const std::string lastDir = kestrum::LastDir;
        // The key is sent to the focused control with Shift and Control held.
        QTest::keyClick(focus, Qt::Key_F12, Qt::ShiftModifier | Qt::ControlModifier);
        EXPECT_TRUE(TrackEdit()->text().isEmpty()) << focus->objectName().toStdString();
        EXPECT_TRUE(MagicEdit()->text().isEmpty());
        EXPECT_FALSE(kestrum::TrackFileValid);
        EXPECT_FALSE(kestrum::MagicFileValid);
        EXPECT_FALSE(InsertEnabled());
        EXPECT_FALSE(EditEnabled());
        EXPECT_FALSE(GetMagicEnabled());
        EXPECT_EQ(kestrum::LastDir, lastDir);
        EXPECT_TRUE(Main().CBBackup->isChecked());
        EXPECT_EQ(Main().StatusText(), QStringLiteral("Done."));
    }
    // Other keys do nothing to the fields.
    TrackEdit()->setText(QStringLiteral("abc"));
    // A neighbouring function key, sent to the check box, as a control that must leave the field
    // alone.
    QTest::keyClick(Main().CBBackup, Qt::Key_F11);
    EXPECT_EQ(TrackEdit()->text(), QStringLiteral("abc"));
}

TEST_F(MainWindow, ChoosingInTheOpenDialogRunsTheDialogRuleThenTakesTheName) {
    fs::create_directory(dir / "tracks");
    const std::string track = MakeFile("tracks/Monza.dat");
    const std::string magic = MakeFile("m.md3");
    MagicEdit()->setText(ToQt(magic));
    QString openedIn;
    // The answer records where the file dialog opened before it chooses the track, so the start
    // folder can be checked after the dialog has closed.
    ui.answers.push_back([&](QDialog& d) {
        openedIn = qobject_cast<QFileDialog*>(&d)->directory().absolutePath();
        ChooseFile(track)(d);
    });
    // Clicking the field's browse button is what opens the open dialog.
    Main().FETrackFile->BrowseButton()->click();
    EXPECT_EQ(FromQt(Main().FETrackFile->FileName()), track);
    EXPECT_TRUE(kestrum::TrackFileValid);
    EXPECT_TRUE(InsertEnabled());
    EXPECT_TRUE(EditEnabled());
    // The chosen file's folder, with a trailing separator, becomes both the last folder and the
    // field's initial folder.
    EXPECT_EQ(kestrum::LastDir, dir / "tracks/");
    EXPECT_EQ(Main().FETrackFile->InitialDir(), ToQt(dir / "tracks/"));
    // No configured last folder: the dialog started in the program's folder.
    EXPECT_EQ(QDir(openedIn), QDir(ToQt(kestrum::ProgramDir)));

    // Opened again, it starts in the folder of the name in the field; a cancel reports the
    // field's own name and changes nothing.
    ui.answers.push_back([&](QDialog& d) {
        openedIn = qobject_cast<QFileDialog*>(&d)->directory().absolutePath();
        // Closing with nothing chosen is the cancel.
        d.close();
    });
    QString reported;
    // Catches the name the field reports once its dialog has closed.
    QObject::connect(Main().FETrackFile, &FileNameEdit::AfterDialog,
                     [&](const QString& name) { reported = name; });
    Main().FETrackFile->BrowseButton()->click();
    EXPECT_EQ(QDir(openedIn), QDir(ToQt(dir / "tracks")));
    // A cancel reports the name already in the field, not an empty one.
    EXPECT_EQ(FromQt(reported), track);
    EXPECT_TRUE(InsertEnabled());
}

TEST_F(MainWindow, ChoosingANameThatDoesNotExistDisablesInsertion) {
    const std::string track = MakeFile("t.dat");
    MagicEdit()->setText(ToQt(MakeFile("m.md3")));
    TrackEdit()->setText(ToQt(track));
    ASSERT_TRUE(InsertEnabled());
    // A chosen name need not exist. The field takes it, and the validity check then turns
    // insertion off.
    ui.answers.push_back(ChooseFile(dir / "new.dat"));
    Main().FETrackFile->BrowseButton()->click();
    EXPECT_EQ(FromQt(Main().FETrackFile->FileName()), dir / "new.dat");
    EXPECT_FALSE(kestrum::TrackFileValid);
    EXPECT_FALSE(InsertEnabled());
    EXPECT_FALSE(EditEnabled());
}

// One drop or command-line case. The names are relative to the test folder, and the expected names
// of both fields use the same form.
struct DropCase {
    const char* name;
    std::vector<std::string> dropped;
    std::string track; // what the track field holds afterwards ("" empty)
    // What the magic field holds afterwards, with "" meaning empty, as for the track field.
    std::string magic;
};
// Used by googletest to print a case's parameter in failure messages.
void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name << ": " << ::testing::PrintToString(c.dropped) << " gives track "
        << testsupport::Quoted(c.track) << ", magic " << testsupport::Quoted(c.magic);
}

// The window fixture, parameterised by a drop case.
class DropRule : public MainWindow, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropRule, FillsEachFieldFromTheFirstFileOfItsKind) {
    // A folder with the track extension, used by the AFolderNamedOldDat case. It is made before
    // any file, whether or not the case drops it.
    fs::create_directory(dir / "old.dat");
    std::vector<std::string> dropped;
    for (const std::string& name : GetParam().dropped)
        dropped.push_back(name == "old.dat" ? dir / name : MakeFile(name));
    // Dropped on a control, the fields included: the window takes it.
    Drop(MagicEdit(), dropped);
    // Maps "" to "" and any other name to its full path, so an empty field compares with an empty
    // string rather than with the test folder.
    auto expected = [&](const std::string& name) { return name.empty() ? name : dir / name; };
    EXPECT_EQ(FromQt(TrackEdit()->text()), expected(GetParam().track));
    EXPECT_EQ(FromQt(MagicEdit()->text()), expected(GetParam().magic));
    // A dropped folder still fills the track field, but validity is expected only for a real track
    // file, so the folder case must leave the flag off.
    EXPECT_EQ(kestrum::TrackFileValid, !GetParam().track.empty() && GetParam().track != "old.dat");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropRule,
    ::testing::Values(DropCase{"TwoTracksAndAnMd2", {"a.dat", "b.dat", "c.md2"}, "a.dat", "c.md2"},
                      DropCase{"OnlyAnMd3", {"m.md3"}, "", "m.md3"},
                      DropCase{"MagicFirstUpperCase", {"M.MD", "X.Dat"}, "X.Dat", "M.MD"},
                      DropCase{"FirstMagicWins", {"p.md3", "q.md2", "t.dat"}, "t.dat", "p.md3"},
                      DropCase{"OtherExtensions", {"x.dat2", "x", "y.md4", "z.bak"}, "", ""},
                      DropCase{"AFolderNamedOldDat", {"old.dat"}, "old.dat", ""},
                      // Any letters: Cyrillic, German, an emoji outside the basic plane.
                      DropCase{"NonAsciiNames",
                               {"\xD0\x9C\xD0\xBE\xD0\xBD\xD1\x86\xD0\xB0.dat",
                                "N\xC3\xBCrburgring \xF0\x9F\x8F\x8E.md3"},
                               "\xD0\x9C\xD0\xBE\xD0\xBD\xD1\x86\xD0\xB0.dat",
                               "N\xC3\xBCrburgring \xF0\x9F\x8F\x8E.md3"}),
    testsupport::CaseName());

// Reuses DropCase: "dropped" holds the program's arguments instead of the dropped files.
class CommandLineRule : public MainWindow, public ::testing::WithParamInterface<DropCase> {};

// A .md3 opened from the file manager starts the program with that one argument: it fills its
// field as a drop of it would. Two arguments are the batch insertion and never reach the
// windows; none, three, or one of another kind leave the fields empty.
TEST_P(CommandLineRule, ASingleFileFillsItsField) {
    // Every argument is created as a file, so only the count and the kind of the names decide the
    // outcome.
    std::vector<std::string> args;
    for (const std::string& name : GetParam().dropped)
        args.push_back(MakeFile(name));
    // Fed the arguments directly, as the start would pass them.
    Main().TakeCommandLine(args);
    auto expected = [&](const std::string& name) { return name.empty() ? name : dir / name; };
    EXPECT_EQ(FromQt(TrackEdit()->text()), expected(GetParam().track));
    EXPECT_EQ(FromQt(MagicEdit()->text()), expected(GetParam().magic));
    // Every argument exists here, so a field that is filled must also be valid.
    EXPECT_EQ(kestrum::MagicFileValid, !GetParam().magic.empty());
    EXPECT_EQ(kestrum::TrackFileValid, !GetParam().track.empty());
}

// ThreeFiles holds both a track and magic files and still fills nothing: only a single argument is
// taken. AnOlderMagicTextFile shows that an upper-case .MD2 counts as magic.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineRule,
    ::testing::Values(DropCase{"AMagicTextFile",
                               {"\xD0\x9C\xD0\xBE\xD0\xBD\xD1\x86\xD0\xB0 \xE9\x88\xB4.md3"},
                               "",
                               "\xD0\x9C\xD0\xBE\xD0\xBD\xD1\x86\xD0\xB0 \xE9\x88\xB4.md3"},
                      DropCase{"AnOlderMagicTextFile", {"old.MD2"}, "", "old.MD2"},
                      DropCase{
                          "ATrackFile", {"N\xC3\xBCrburgring.dat"}, "N\xC3\xBCrburgring.dat", ""},
                      DropCase{"AFileOfAnotherKind", {"notes.txt"}, "", ""},
                      DropCase{"ThreeFiles", {"a.dat", "b.md3", "c.md3"}, "", ""},
                      DropCase{"NoArgument", {}, "", ""}),
    testsupport::CaseName());

TEST_F(MainWindow, TheDropTargetTakesLocalFilesAsACopyOnly) {
    const std::string track = MakeFile("t.dat");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(ToQt(track))});
    // A drag that offers only a move.
    QDragEnterEvent moveOnly(QPoint(5, 5), Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Main().BInsert, &moveOnly);
    // Refused: the window takes files only as a copy.
    EXPECT_FALSE(moveOnly.isAccepted());
    QDragEnterEvent copy(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton,
                         Qt::NoModifier);
    // The same files with copy offered as well.
    QApplication::sendEvent(Main().BInsert, &copy);
    EXPECT_TRUE(copy.isAccepted());
    // The entry settles on copy, which tells the source to keep its file; the last check below
    // confirms the file is still there.
    EXPECT_EQ(copy.dropAction(), Qt::CopyAction);

    // Through the helper, the refused move-only entry stops before the drop, so the field stays
    // empty.
    Drop(Main().CBBackup, {track}, Qt::MoveAction);
    EXPECT_TRUE(TrackEdit()->text().isEmpty());
    // Remote files are not files of this machine.
    QMimeData remote;
    // A remote URL yields no local file, so such a drop would name nothing.
    remote.setUrls({QUrl(QStringLiteral("https://example.org/t.dat"))});
    EXPECT_TRUE(FileDropTarget::LocalFiles(remote).empty());
    // Offered with copy, the same file dropped on the check box fills the track field: the window
    // takes drops on any control.
    Drop(Main().CBBackup, {track});
    EXPECT_EQ(FromQt(TrackEdit()->text()), track);
    EXPECT_TRUE(fs::is_regular_file(track));
}

TEST_F(MainWindow, InsertingWithTheBackupBoxTickedRewritesTheTrackAndKeepsTheOriginal) {
    // The unmodified track bytes, kept to compare with the backup and the rewritten file.
    const fileio::Bytes original = MakeTrack(0, 10, fileio::Bytes(40, 0x11));
    const std::string track = dir / "t.dat";
    WriteBytes(track, original);
    const std::string magic = MakeFile("m.md3", MakeMagicText({1, 2, 3}, {"10,20"}));
    // Both files dropped together, so the drop rule fills both fields at once.
    Drop(Main().BInsert, {track, magic});
    ASSERT_TRUE(InsertEnabled());
    // A click toggles the box, so the assertion below also shows it started unticked.
    Main().CBBackup->click();
    ASSERT_TRUE(Main().CBBackup->isChecked());

    QTest::mouseClick(Main().BInsert, Qt::LeftButton);

    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text.toStdString();
    // The backup sits beside the track as t.bak and holds the bytes from before the insertion.
    EXPECT_EQ(ReadBytes(dir / "t.bak"), original);
    const fileio::Bytes now = ReadBytes(track);
    EXPECT_NE(now, original);
    // The rewritten track must still pass the oracle's checksum test.
    EXPECT_TRUE(ChecksumIsRight(now));
    EXPECT_EQ(Main().StatusText(), ToQt(msg::kDone));
    // The busy cursor was shown during the insertion and then removed: no override cursor is left
    // afterwards.
    ASSERT_FALSE(ui.busyCursorShown.empty());
    EXPECT_TRUE(ui.busyCursorShown.front());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindow, TheStatusLineSaysDoneOnlyAfterARecordWasInserted) {
    const std::string track = dir / "t.dat";
    WriteBytes(track, MakeTrack(0, 10, fileio::Bytes(40, 0x11)));
    const std::string good = MakeFile("good.md3", MakeMagicText({1}, {}));
    // Text that cannot be read as a magic file.
    const std::string bad = MakeFile("bad.md3", "not a magic file\r\n");
    TrackEdit()->setText(ToQt(track));
    MagicEdit()->setText(ToQt(good));
    Main().BInsert->click();
    // The first insertion succeeds, so the status line holds the done text before the failing
    // attempt.
    ASSERT_EQ(Main().StatusText(), ToQt(msg::kDone));

    // Taken after the good insertion, so the failed one can be shown to leave the file untouched.
    const fileio::Bytes before = ReadBytes(track);
    MagicEdit()->setText(ToQt(bad));
    Main().BInsert->click();
    // Exactly one box, with the not-magic message. The status line, which said done, is emptied.
    EXPECT_EQ(ui.BoxTexts(), std::vector<QString>{Shown(msg::kNotMagicFile)});
    EXPECT_TRUE(Main().StatusText().isEmpty());
    EXPECT_EQ(ReadBytes(track), before);
}

TEST_F(MainWindow, GettingTheMagicDataAsksForTheOutputFileWithTheSaveDialog) {
    const fileio::Bytes record = MakeTaggedRecord(7, {{5, 6}});
    // The tagged record follows ten zero bytes in the track's body.
    const fileio::Bytes body = Joined({fileio::Bytes(10, 0), record});
    const std::string track = dir / "t.dat";
    WriteBytes(track, MakeTrack(10, static_cast<std::uint32_t>(10 + record.size()), body));
    TrackEdit()->setText(ToQt(track));
    ASSERT_TRUE(GetMagicEnabled());

    QString title;
    ui.answers.push_back([&](QDialog& d) {
        title = d.windowTitle();
        ChooseFile(dir / "out")(d); // typed without an extension
    });
    // Triggering the menu action runs the same command as the menu item.
    Main().Savemagicdatafromtrackfile1->trigger();
    // The save dialog is the only dialog shown, recorded by its object name.
    EXPECT_EQ(ui.dialogs, std::vector<QString>{QStringLiteral("SDMagic")});
    EXPECT_EQ(title, ToQt(msg::kSaveMagicTitle));
    // The name typed as "out" is saved as "out.md".
    ASSERT_TRUE(fs::is_regular_file(dir / "out.md")) << "the default extension is added";
    // rfind with position 0 only tests whether the text begins with the header.
    EXPECT_EQ(ReadText(dir / "out.md").rfind("[GP4 magic file]", 0), 0u);
}

TEST_F(MainWindow, TheSaveDialogAsksBeforeItReplacesAnExistingFile) {
    const std::string existing = MakeFile("t.dat", "keep me");
    QFileDialog& save = *Main().SDMagic;
    // Configured as the program configures it, so the test exercises its replacement question
    // directly, without the command around it.
    ConfigureSaveDialog(save, ToQt(msg::kSaveMagicTitle), ToQt(msg::kSaveMagicFilter),
                        ToQt(msg::kSaveMagicDefaultExt));
    // No first, then Yes, each on the same existing file.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        // Reset each round, so the result read below comes from this accept alone.
        save.setResult(QDialog::Rejected);
        save.show();
        save.selectFile(ToQt(existing));
        QString asked;
        // The question is a modal box of its own: answer it from the event loop it runs.
        QTimer::singleShot(0, [&] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (question == nullptr)
                return;
            asked = question->text();
            question->button(answer)->click();
        });
        // accept() is where the dialog checks the selected name and asks before replacing the
        // file.
        static_cast<QDialog&>(save).accept();
        EXPECT_FALSE(asked.isEmpty()) << "no question before replacing the file";
        // No keeps the dialog unaccepted; only Yes accepts it.
        EXPECT_EQ(save.result() == QDialog::Accepted, answer == QMessageBox::Yes);
        save.hide();
    }
    // Even after Yes, the file keeps its contents: the dialog only chooses a name, and nothing
    // here writes to the file.
    EXPECT_EQ(ReadText(existing), "keep me");
}

TEST_F(MainWindow, CreatingAMagicFileFromGp4ExeWritesTheTrackAskedFor) {
    const std::string exe = dir / "GP4.EXE";
    // A synthetic file of exactly the expected size, so the location is taken and the table is
    // read.
    WriteSyntheticExe(exe, kGp4ExeSize);
    ui.answers.push_back(LocationAnswer(exe, true));
    Main().SetGP4EXElocation1->trigger();
    // Reading the table is what enables the command.
    ASSERT_TRUE(Main().CreateMagicFilefromGP4EXE1->isEnabled());

    // The track number asked for appears in the file name with two digits: 7 gives magic4_07.md3.
    ui.answers.push_back(AnswerText(QStringLiteral("7")));
    Main().CreateMagicFilefromGP4EXE1->trigger();
    EXPECT_TRUE(fs::is_regular_file(dir / "magic4_07.md3"));
    // The status line names the file written, in full.
    EXPECT_EQ(FromQt(Main().StatusText()), "Written: " + (dir / "magic4_07.md3"));
    // A cancelled question gives "1".
    ui.answers.push_back(CancelDialog());
    Main().CreateMagicFilefromGP4EXE1->trigger();
    EXPECT_TRUE(fs::is_regular_file(dir / "magic4_01.md3"));
    EXPECT_EQ(FromQt(Main().StatusText()), "Written: " + (dir / "magic4_01.md3"));
    // A number out of range writes nothing and the line says nothing.
    ui.answers.push_back(AnswerText(QStringLiteral("18")));
    Main().CreateMagicFilefromGP4EXE1->trigger();
    // An out-of-range number writes nothing, clears the status line and shows no box.
    EXPECT_FALSE(fs::exists(dir / "magic4_18.md3"));
    EXPECT_TRUE(Main().StatusText().isEmpty());
    EXPECT_TRUE(ui.boxes.empty());
}

// A bare window fixture, with no settings written, so Start asks for the location.
class FirstShowingIcon : public WindowTest {};

// The program's icon, drawn from its SVG, is the icon of every window it opens: the four
// windows, the dialogs they ask with and the message boxes.
TEST_F(FirstShowingIcon, EveryWindowCarriesTheProgramsIcon) {
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    // The icon is checked at several sizes, from the smallest to a large one.
    for (int size : {16, 32, 48, 256}) {
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        // The picture is drawn: an opaque middle, a transparent corner outside its rounded frame.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    }
    std::vector<qint64> dialogIcons;
    // Records the icon of the location dialog. The answer picks nothing, so the location stays
    // unset and the warning box follows.
    ui.answers.push_back([&](QDialog& d) { dialogIcons.push_back(d.windowIcon().cacheKey()); });
    Start(); // the location dialog, then the warning box
    ASSERT_EQ(ui.boxes.size(), 1u);
    // Equal cache keys mean the icons share the same contents, not just a similar look.
    EXPECT_EQ(ui.boxes[0].windowIcon, icon.cacheKey());
    ASSERT_EQ(dialogIcons.size(), 1u);
    EXPECT_EQ(dialogIcons[0], icon.cacheKey());
    // The window objects themselves, the main window's save dialog among them.
    for (QWidget* window : std::initializer_list<QWidget*>{&Main(), &windows->FAbout, &Editor(),
                                                           &Location(), Main().SDMagic}) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_EQ(window->windowIcon().cacheKey(), icon.cacheKey());
        // A native window exists only once a widget has been shown, so its icon is checked only
        // where one was made.
        if (window->windowHandle() != nullptr) {
            EXPECT_EQ(window->windowHandle()->icon().cacheKey(), icon.cacheKey());
        }
    }
    // The application-wide icon is the same, so windows made later inherit it.
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), icon.cacheKey());
}

TEST_F(MainWindow, EditGp4InfoAndAboutShowTheirDialogsModally) {
    // An existing track file, so the edit button is enabled.
    TrackEdit()->setText(ToQt(MakeFile("t.dat", "abcdefgh")));
    Main().BEditGP4info->click();
    Main().About1->trigger();
    // Both dialogs ran modally, in the order they were opened.
    EXPECT_EQ(ui.dialogs,
              (std::vector<QString>{QStringLiteral("FEditGP4info"), QStringLiteral("FAbout")}));
    // The editor is hidden again once its modal run returns.
    EXPECT_FALSE(Editor().isVisible());
}

// The first showing and the location command.
class FirstShowing : public WindowTest {};

TEST_F(FirstShowing, WithoutSettingsAsksForTheLocationAndWarnsWhenNoneIsGiven) {
    Start();
    // With no settings, the location dialog is the only dialog at the first showing.
    EXPECT_EQ(ui.dialogs, std::vector<QString>{QStringLiteral("FGP4Location")});
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, Shown(msg::kGp4ExeNotSet));
    EXPECT_EQ(ui.boxes[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(ui.boxes[0].icon, QMessageBox::Warning);
    EXPECT_FALSE(Main().CreateMagicFilefromGP4EXE1->isEnabled());
    EXPECT_TRUE(kestrum::Gp4ExePath.empty());
    // With no last folder saved, both file fields begin in the program's folder.
    EXPECT_EQ(Main().FETrackFile->InitialDir(), ToQt(kestrum::ProgramDir));
    EXPECT_EQ(Main().FEMagicFile->InitialDir(), ToQt(kestrum::ProgramDir));
    EXPECT_EQ(kestrum::ProgramDir, ProgramDirFromExecutable());
}

TEST_F(FirstShowing, TakesTheLocationEvenWhenTheDialogIsClosedByItsCloseBox) {
    const std::string exe = dir / "GP4.EXE";
    WriteSyntheticExe(exe, kGp4ExeSize);
    // The second argument chooses between OK and the close box; here it is the close box.
    ui.answers.push_back(LocationAnswer(exe, false));
    Start();
    EXPECT_EQ(kestrum::Gp4ExePath, exe);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(Main().CreateMagicFilefromGP4EXE1->isEnabled());
    // A nonzero offset in entry 1 shows that the table was read from the file.
    EXPECT_NE(kestrum::TrackTable[1].offset, 0);
}

TEST_F(FirstShowing, AConfiguredFileOfTheWrongSizeGetsTheInformationBoxAndNoTable) {
    const std::string exe = dir / "GP4.EXE";
    // One byte over the expected size, so the file is taken for the wrong one.
    WriteSyntheticExe(exe, kGp4ExeSize + 1);
    WriteSettings(exe, "");
    Start();
    EXPECT_TRUE(ui.dialogs.empty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, QStringLiteral("Information"));
    EXPECT_EQ(ui.boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("This file doesn't appear to be the right one.\n\n"
                                               "Torvex only works with the decrypted GP4.EXE\n"
                                               "(6275072 bytes)."));
    EXPECT_FALSE(Main().CreateMagicFilefromGP4EXE1->isEnabled());
    // The rejected path is still kept and shown in the location dialog's field.
    EXPECT_EQ(kestrum::Gp4ExePath, exe);
    EXPECT_EQ(FromQt(Location().FEGP4EXE->FileName()), exe);
}

TEST_F(FirstShowing, AnErrorReadingTheTableIsReportedAndTheWindowStillOpens) {
    const std::string exe = dir / "GP4.EXE";
    WriteSyntheticExe(exe, kGp4ExeSize);
    {
        // Record 17 starts so near the end that no terminator follows its fixed part.
        fileio::Bytes bytes = ReadBytes(exe);
        // Table entries are four bytes each, so +4*16 is the seventeenth. The value stored is the
        // file position kGp4ExeSize-300 plus the image base.
        fileio::StoreU32(&bytes[kGp4ExeTableOffset + 4 * 16],
                         static_cast<std::uint32_t>(kGp4ExeSize - 300 + kGp4ExeImageBase));
        WriteBytes(exe, bytes);
    }
    WriteSettings(exe, "");
    Start();
    // A read error is reported in a box, but the start carries on and the main window is shown.
    EXPECT_TRUE(Main().isVisible());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, QStringLiteral("Torvex-4"));
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("Read beyond end of file."));
    EXPECT_FALSE(Main().CreateMagicFilefromGP4EXE1->isEnabled());
    EXPECT_EQ(kestrum::Gp4ExePath, exe);
}

TEST_F(FirstShowing, AConfiguredFileThatIsGoneShowsNothingAndIsSavedAgain) {
    const std::string exe = dir / "gone/GP4.EXE";
    WriteSettings(exe, "");
    Start();
    EXPECT_TRUE(ui.dialogs.empty());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(Main().CreateMagicFilefromGP4EXE1->isEnabled());
    // Exiting saves the settings; the missing file's path is written back unchanged.
    Main().Exit1->trigger();
    // The saved line ends in CR LF.
    EXPECT_NE(SettingsText().find("GP4exe=" + exe + "\r\n"), std::string::npos) << SettingsText();
}

TEST_F(FirstShowing, TheLocationCommandTakesTheFieldOnlyWithOk) {
    const std::string good = dir / "GP4.EXE";
    WriteSyntheticExe(good, kGp4ExeSize);
    const std::string wrong = dir / "other.exe";
    WriteSyntheticExe(wrong, kGp4ExeSize - 1);
    Start(); // no location: warned
    ASSERT_FALSE(Main().CreateMagicFilefromGP4EXE1->isEnabled());
    // The startup warning is cleared, so later counts of boxes begin at zero.
    ui.boxes.clear();

    // OK on a correct GP4.EXE: the table is read.
    ui.answers.push_back(LocationAnswer(good, true));
    Main().SetGP4EXElocation1->trigger();
    EXPECT_EQ(kestrum::Gp4ExePath, good);
    EXPECT_TRUE(Main().CreateMagicFilefromGP4EXE1->isEnabled());
    // A copy of the table read from the good file, for comparison after the wrong file is taken.
    const TrackTableArray table = kestrum::TrackTable;

    // The close box after a change: the location stays, the table is read again from it.
    ui.answers.push_back(LocationAnswer(wrong, false));
    Main().SetGP4EXElocation1->trigger();
    EXPECT_EQ(kestrum::Gp4ExePath, good);
    EXPECT_TRUE(Main().CreateMagicFilefromGP4EXE1->isEnabled());
    EXPECT_EQ(ui.boxes.size(), 1u) << "the wrong size was told when it was typed";

    // Reopened, the field shows what it last held; OK on the wrong size takes it, the table
    // keeps its contents, and the command is disabled.
    QString shownText;
    // Reads what the reopened field shows, then presses OK.
    ui.answers.push_back([&](QDialog& d) {
        shownText = qobject_cast<TFGP4Location*>(&d)->FEGP4EXE->FileName();
        qobject_cast<TFGP4Location*>(&d)->BOK->click();
    });
    Main().SetGP4EXElocation1->trigger();
    EXPECT_EQ(FromQt(shownText), wrong);
    EXPECT_EQ(kestrum::Gp4ExePath, wrong);
    EXPECT_FALSE(Main().CreateMagicFilefromGP4EXE1->isEnabled());
    // The wrong-size file is not read: the table keeps the values from the good file.
    EXPECT_EQ(kestrum::TrackTable[17].length, table[17].length);
    EXPECT_EQ(kestrum::TrackTable[1].offset, table[1].offset);

    // OK on a name that does not exist empties the location; no warning from the menu.
    ui.boxes.clear();
    // OK on a missing file empties the location. Unlike the first showing, the menu command shows
    // no warning.
    ui.answers.push_back(LocationAnswer(dir / "missing.exe", true));
    Main().SetGP4EXElocation1->trigger();
    EXPECT_TRUE(kestrum::Gp4ExePath.empty());
    EXPECT_TRUE(ui.boxes.empty());
}

// Settings kept between runs.
TEST_F(WindowTest, TheLastFolderAndTheLocationAreSavedAtClosingAndUsedAtTheNextStart) {
    // A valid location, so the saved settings will hold both keys.
    WriteSettings(dir / "GP4.EXE", "");
    Start();
    fs::create_directory(dir / "Tracks");
    const std::string track = MakeFile("Tracks/Spa.dat");
    // Setting the text directly is enough to move the last folder.
    Main().FETrackFile->Edit()->setText(ToQt(track));
    EXPECT_EQ(kestrum::LastDir, dir / "Tracks/");
    // Closing the main window writes the settings.
    Main().close();
    const std::string saved = SettingsText();
    EXPECT_NE(saved.find("lastdir=" + dir / "Tracks/"), std::string::npos) << saved;
    EXPECT_NE(saved.find("GP4exe=" + dir / "GP4.EXE"), std::string::npos) << saved;

    // Destroys every window, so the next Start builds fresh ones from the saved settings.
    windows.reset();
    Start();
    // Both fields now begin in the saved folder, not in the program's folder.
    EXPECT_EQ(Main().FETrackFile->InitialDir(), ToQt(dir / "Tracks/"));
    EXPECT_EQ(Main().FEMagicFile->InitialDir(), ToQt(dir / "Tracks/"));
    // Lower-cased only where the file system ignores case.
    EXPECT_EQ(kestrum::LastDir, paths::FoldCaseForFileSystem(dir / "Tracks/"));
}

TEST_F(WindowTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheWindowStillCloses) {
    WriteSettings(dir / "GP4.EXE", "");
    Start();
    // The settings file's place becomes unusable: its folder is now a plain file.
    const fs::path folder = fs::path(SettingsFilePath()).parent_path();
    fs::remove_all(folder);
    WriteText(folder.string(), "in the way");
    ui.boxes.clear();
    Main().close();
    // The window closes even though saving failed.
    EXPECT_FALSE(Main().isVisible());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, QStringLiteral("Torvex-4"));
    EXPECT_EQ(ui.boxes[0].icon, QMessageBox::Critical);
    // Only the start and end of the message are checked; the path between them is not compared.
    EXPECT_TRUE(ui.boxes[0].text.startsWith(QStringLiteral("Unable to write to ")));
    EXPECT_TRUE(ui.boxes[0].text.endsWith(QLatin1Char('.')));
}

namespace {

// One case for the first-start folder: the facts about the platform and the user's folders, and
// the folder expected.
struct FirstStartCase {
    const char* name;
    FirstStartFacts facts;
    std::string expected;
};
// Prints every fact, so a failing case shows its whole input.
void PrintTo(const FirstStartCase& c, std::ostream* os) {
    *os << c.name << ": " << (c.facts.posix ? "posix" : "windows")
        << (c.facts.portable ? ", portable" : "")
        << (c.facts.programDirWritable ? ", program folder writable" : "") << ", home "
        << testsupport::Quoted(c.facts.homeDir) << ", documents "
        << testsupport::Quoted(c.facts.documentsDir) << " gives "
        << testsupport::Quoted(c.expected);
}

// A plain parameterised test: FirstStartFolder is checked without a window.
class FirstStart : public ::testing::TestWithParam<FirstStartCase> {};

// Where the open dialogs begin, and what is saved as the last folder, when the settings name
// no last folder.
TEST_P(FirstStart, BeginsInTheProgramsFolderUnlessTheUserCannotWriteThere) {
    const FirstStartCase& c = GetParam();
    // The program's folder is always "/usr/bin/", so an expected "/usr/bin/" means the dialogs
    // stay in the program's folder.
    EXPECT_EQ(FirstStartFolder("/usr/bin/", c.facts), c.expected);
}

// One case at a time, field by field: cases written as aggregates with their strings inside make
// GCC 12 at -O3 take those strings for used uninitialized (-Wmaybe-uninitialized).
FirstStartCase Case(const char* name, bool posix, bool portable, bool programDirWritable,
                    const char* homeDir, const char* documentsDir, const char* expected) {
    // Each field is assigned separately, starting from a default-constructed case.
    FirstStartCase c;
    c.name = name;
    c.facts.posix = posix;
    c.facts.portable = portable;
    c.facts.programDirWritable = programDirWritable;
    c.facts.homeDir = homeDir;
    c.facts.documentsDir = documentsDir;
    c.expected = expected;
    return c;
}

std::vector<FirstStartCase> FirstStartCases() {
    std::vector<FirstStartCase> cases;
    // name, posix, portable, program folder writable, home, documents; the folder expected
    cases.push_back(Case("InstalledOnPosix", true, false, false, "/home/ann", "", "/home/ann/"));
    cases.push_back(Case("HomeWithSeparator", true, false, false, "/home/ann/", "", "/home/ann/"));
    // A writable program folder, or a portable copy, keeps the program's folder, whatever the home
    // folder is.
    cases.push_back(Case("CopyInAWritableFolder", true, false, true, "/home/ann", "", "/usr/bin/"));
    cases.push_back(
        Case("PortableCopyOnAReadOnlyMedium", true, true, false, "/home/ann", "", "/usr/bin/"));
    cases.push_back(Case("PortableCopy", true, true, true, "/home/ann", "", "/usr/bin/"));
    cases.push_back(Case("WindowsWithoutDocumentsKeepsTheProgramsFolder", false, false, false,
                         "/home/ann", "", "/usr/bin/"));
    // An empty or relative home cannot be used, so the program's folder is kept. The root "/" is
    // used as it is.
    cases.push_back(Case("NoHome", true, false, false, "", "", "/usr/bin/"));
    cases.push_back(Case("RelativeHome", true, false, false, "ann", "", "/usr/bin/"));
    cases.push_back(Case("RootsHome", true, false, false, "/", "", "/"));
    // Windows: a copy in Program Files or on a read-only share begins in the documents.
    cases.push_back(Case("WindowsProgramFiles", false, false, false, "",
                         "C:\\Users\\Ann\\Documents", "C:\\Users\\Ann\\Documents\\"));
    cases.push_back(
        Case("WindowsDocumentsWithSeparator", false, false, false, "", "D:\\Docs\\", "D:\\Docs\\"));
    cases.push_back(Case("WindowsNetworkDocuments", false, false, false, "", "\\\\server\\ann",
                         "\\\\server\\ann\\"));
    // A relative documents folder is ignored, as a relative home is on POSIX.
    cases.push_back(Case("WindowsRelativeDocuments", false, false, false, "", "Docs", "/usr/bin/"));
    cases.push_back(Case("WindowsWritableCopy", false, false, true, "", "C:\\Users\\Ann\\Documents",
                         "/usr/bin/"));
    cases.push_back(Case("WindowsPortableCopyOnAReadOnlyShare", false, true, false, "",
                         "C:\\Users\\Ann\\Documents", "/usr/bin/"));
    cases.push_back(
        Case("PosixIgnoresDocuments", true, false, false, "/home/ann", "C:\\Docs", "/home/ann/"));
    return cases;
}

// ValuesIn takes the whole vector built above, one test per case, named by CaseName.
INSTANTIATE_TEST_SUITE_P(Cases, FirstStart, ::testing::ValuesIn(FirstStartCases()),
                         testsupport::CaseName());

} // namespace
