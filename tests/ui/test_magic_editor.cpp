// The magic data editor, driven through its real widgets and keys: opened from
// the main window on a built-in record of GP4.EXE, a value typed and inserted
// into a track file (then compared by torvex4-cli diff), entries refused with
// their range, the bump table's paste, copy, undo and redo, the reference and
// the filter, and the question on closing with changes.
#include "tests/ui/UiTestHarness.h"

#include "core/Gp4Exe.h"
#include "core/KestrumVar.h"
#include "core/MagicSource.h"
#include "core/base/Messages.h"
#include "core/exe/ExeTable.h"
#include "core/magic/EditableMagicRecord.h"
#include "core/magic/MagicDiff.h"
#include "core/magic/MagicLayout.h"
#include "ui/FileNameEdit.h"
#include "ui/MagicBumpsModel.h"
#include "ui/MagicValuesModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// Every file in folder (recursively) with its bytes.
std::map<std::string, fileio::Bytes> FilesIn(const std::string& folder) {
    std::map<std::string, fileio::Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = ReadBytes(entry.path().string());
    return files;
}

MagicRecordValues ExeRecord(int track) {
    return DecodeRecordValues(SyntheticGp4Exe().records[static_cast<std::size_t>(track)]);
}

// A value of line other than value, inside the line's range.
std::int64_t OtherValue(int line, std::int64_t value) {
    const MagicValueRange range = RangeOfLine(line);
    return value < range.max ? value + 1 : value - 1;
}

class MagicEditor : public WindowTest {
  protected:
    void SetUp() override {
        exe = dir / "GP4.EXE";
        WriteSyntheticExe(exe, kGp4ExeSize);
        WriteSettings(exe, "");
        Start();
    }

    TFEditMagic& Magic() { return windows->FEditMagic; }

    // The editor shown on its own (not modally) with the record of GP4.EXE's track.
    void OpenShown(int track) {
        Magic().Open({ExeRecord(track), "GP4.EXE track", {}, false});
        Magic().show();
        Magic().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Magic()));
    }

    // The index of line's value in the values table as the view shows it.
    QModelIndex ValueCell(int line) {
        QAbstractItemModel* model = Magic().TVValues->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, MagicValuesModel::ColValue);
            if (index.data(MagicValuesModel::LineRole).toInt() == line)
                return index;
        }
        ADD_FAILURE() << "line " << line << " is not shown";
        return {};
    }

    // Types text into the cell as a user does: the first key starts the edit of the current
    // cell, the others go to the cell's editor, then the key that ends the edit.
    static void TypeIntoCell(QTableView* view, const QModelIndex& index, const QString& text,
                             Qt::Key end) {
        view->setFocus();
        view->setCurrentIndex(index);
        ASSERT_FALSE(text.isEmpty());
        QTest::keyClick(view, text.at(0).toLatin1());
        QWidget* editor = view->indexWidget(index);
        ASSERT_NE(editor, nullptr) << "typing did not start an edit";
        for (qsizetype i = 1; i < text.size(); ++i)
            QTest::keyClick(editor, text.at(i).toLatin1());
        QTest::keyClick(editor, end);
        // The cell editor commits Return and Enter from the event loop.
        QApplication::processEvents();
    }

    // Lets the queued refusal box come and go through its own event loop.
    void WaitForBoxes(std::size_t count) {
        for (int i = 0; i < 200 && ui.boxes.size() < count; ++i)
            QTest::qWait(10);
    }

    std::string exe;
};

// The whole road: the main window's button, the choice of GP4.EXE's track, a value typed into
// line 40, "Insert into track"; torvex4-cli then finds exactly line 40 changed against the game's
// own record, and no file but the track was written.
TEST_F(MagicEditor, AValueTypedIntoLine40ReachesTheTrackAndNothingElse) {
    constexpr int kTrack = 5;
    const std::string track = dir / "track.dat";
    WriteBytes(track, MakeTrack(0, 10, fileio::Bytes(40, 0x11)));
    Main().FETrackFile->SetFileName(ToQt(track));
    ASSERT_TRUE(Main().BEditMagic->isEnabled());
    ASSERT_TRUE(Main().Editmagicdata1->isEnabled());

    const std::int64_t old = ExeRecord(kTrack).values[39];
    const std::int64_t typed = OtherValue(40, old);
    std::map<std::string, fileio::Bytes> before;
    QString titleWhileChanged;
    QString status;
    bool answered = false;
    ui.answers.push_back([&](QDialog& dialog) {
        auto* ask = qobject_cast<TFMagicSource*>(&dialog);
        ASSERT_NE(ask, nullptr);
        // The track file and GP4.EXE are offered; the magic field names nothing.
        EXPECT_TRUE(ask->RBTrackFile->isEnabled());
        EXPECT_FALSE(ask->RBMagicFile->isEnabled());
        EXPECT_FALSE(ask->RBOtherFile->isEnabled());
        ask->RBExe->click();
        ask->SEExeTrack->setValue(kTrack);
        ask->BOK->click();
    });
    ui.answers.push_back([&](QDialog& dialog) {
        ASSERT_EQ(&dialog, &Magic());
        EXPECT_FALSE(Magic().isWindowModified());
        EXPECT_TRUE(Magic().windowTitle().contains(QStringLiteral("GP4.EXE track 5")));
        TypeIntoCell(Magic().TVValues, ValueCell(40), QString::number(typed), Qt::Key_Return);
        EXPECT_EQ(Magic().Record().Value(40), typed);
        titleWhileChanged = Magic().windowTitle();
        EXPECT_TRUE(Magic().isWindowModified());
        before = FilesIn(dir.Path());
        QTest::mouseClick(Magic().BInsertIntoTrack, Qt::LeftButton);
        status = Magic().StatusText();
        EXPECT_FALSE(Magic().isWindowModified()) << "inserted changes are kept";
        answered = true;
    });
    Main().BEditMagic->click();
    ASSERT_TRUE(answered);
    EXPECT_EQ(ui.dialogs,
              (std::vector<QString>{QStringLiteral("FMagicSource"), QStringLiteral("FEditMagic")}));
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text.toStdString();
    EXPECT_EQ(status, QStringLiteral("Done."));
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Done."));
    EXPECT_FALSE(Magic().isVisible()) << "closed without a question: nothing unsaved";
    EXPECT_FALSE(titleWhileChanged.isEmpty());

    // Only the track changed: no magic text or record file was written anywhere.
    std::map<std::string, fileio::Bytes> after = FilesIn(dir.Path());
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [path, bytes] : before) {
        ASSERT_TRUE(after.count(path)) << path;
        if (path != track) {
            EXPECT_EQ(after[path], bytes) << path;
        }
    }
    EXPECT_NE(after[track], before[track]);

    // The record stored in the track against the game's own: exactly line 40 differs.
    const std::optional<fileio::Bytes> stored = ReadMagicRecordFile(track);
    ASSERT_TRUE(stored);
    const MagicDifferences differences =
        DiffMagicRecords(ExeRecord(kTrack), DecodeRecordValues(*stored));
    EXPECT_EQ(differences.values,
              (std::vector<MagicValueDifference>{
                  {40, static_cast<std::int32_t>(old), static_cast<std::int32_t>(typed)}}));
    EXPECT_TRUE(differences.BumpTablesEqual());
#ifndef _WIN32
    // And as a script sees it: torvex4-cli diff GP4.EXE:5 TRACK. (Under Wine the program's path
    // is a Linux one, which a Windows process cannot start.)
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), ToQt(dir / "cli-config"));
    cli.setProcessEnvironment(env);
    cli.setWorkingDirectory(ToQt(dir.Path()));
    cli.start(QStringLiteral(TORVEX4_CLI_EXE),
              {QStringLiteral("diff"), ToQt(exe + ":" + std::to_string(kTrack)), ToQt(track)});
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QStringList lines =
        QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("line 40 "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].trimmed().endsWith(QStringLiteral("%1 -> %2").arg(old).arg(typed)))
        << lines[0].toStdString();
#endif
}

// The button is enabled only when there is something to open; with one file and no GP4.EXE
// the editor opens that file without asking.
TEST_F(MagicEditor, TheCommandIsEnabledByWhatThereIsToOpen) {
    // Started with a GP4.EXE whose table was read: enabled with both fields empty.
    EXPECT_TRUE(Main().BEditMagic->isEnabled());
    windows.reset();
    WriteSettings(dir / "nowhere/GP4.EXE", "");
    ui.boxes.clear();
    Start();
    EXPECT_FALSE(Main().BEditMagic->isEnabled());
    EXPECT_FALSE(Main().Editmagicdata1->isEnabled());
    const std::string text = dir / "values.md3";
    std::vector<std::int32_t> values(kMagicValueLines, 3);
    values[39] = 777;
    WriteText(text, MakeMagicText(values, {"4,5"}));
    Main().FEMagicFile->SetFileName(ToQt(text));
    EXPECT_TRUE(Main().BEditMagic->isEnabled());
    Main().FEMagicFile->SetFileName(ToQt(dir / "missing.md3"));
    EXPECT_FALSE(Main().BEditMagic->isEnabled());
    Main().FEMagicFile->SetFileName(ToQt(text));

    bool answered = false;
    ui.answers.push_back([&](QDialog& dialog) {
        ASSERT_EQ(&dialog, &Magic());
        EXPECT_EQ(Magic().Record().Value(40), 777);
        EXPECT_EQ(Magic().Record().Bumps(), (std::vector<MagicBumpPair>{{4, 5}}));
        EXPECT_TRUE(Magic().windowTitle().contains(QStringLiteral("values.md3")));
        // No track file in the main window: nowhere to insert.
        EXPECT_FALSE(Magic().BInsertIntoTrack->isEnabled());
        answered = true;
    });
    Main().Editmagicdata1->trigger();
    EXPECT_TRUE(answered);
    EXPECT_EQ(ui.dialogs, std::vector<QString>{QStringLiteral("FEditMagic")});
}

struct CommitCase {
    const char* name;
    Qt::Key key;
    bool kept;
};

class MagicEditorKeys : public MagicEditor, public ::testing::WithParamInterface<CommitCase> {};

// Enter, Return and Tab commit what was typed; Escape leaves the value as it was.
TEST_P(MagicEditorKeys, TheKeyThatEndsAnEditCommitsOrCancels) {
    OpenShown(3);
    const std::int64_t old = Magic().Record().Value(82);
    const std::int64_t typed = -123456;
    ASSERT_NE(old, typed);
    TypeIntoCell(Magic().TVValues, ValueCell(82), QString::number(typed), GetParam().key);
    EXPECT_EQ(Magic().Record().Value(82), GetParam().kept ? typed : old);
    EXPECT_EQ(Magic().isWindowModified(), GetParam().kept);
    EXPECT_EQ(Magic().Undo1->isEnabled(), GetParam().kept);
    EXPECT_EQ(Magic().TVValues->indexWidget(ValueCell(82)), nullptr) << "the edit has ended";
    EXPECT_TRUE(ui.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, MagicEditorKeys,
                         ::testing::Values(CommitCase{"Return", Qt::Key_Return, true},
                                           CommitCase{"Enter", Qt::Key_Enter, true},
                                           CommitCase{"Tab", Qt::Key_Tab, true},
                                           CommitCase{"Escape", Qt::Key_Escape, false}),
                         testsupport::CaseName());

struct RefusedCase {
    const char* name;
    int line;
    const char* typed;
    const char* min;
    const char* max;
};

class MagicEditorRefusals : public MagicEditor,
                            public ::testing::WithParamInterface<RefusedCase> {};

// A value the line's slot cannot hold, or a text that is no number, is refused in a box that
// names the range, closed through its own event loop; the cell keeps its value and no step of
// undo is made.
TEST_P(MagicEditorRefusals, AnEntryOutsideTheRangeIsRefusedAndTheCellKeepsItsValue) {
    const RefusedCase& c = GetParam();
    OpenShown(2);
    const std::int32_t old = Magic().Record().Value(c.line);
    TypeIntoCell(Magic().TVValues, ValueCell(c.line), QString::fromLatin1(c.typed), Qt::Key_Return);
    WaitForBoxes(1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(QString::fromLatin1(c.min)))
        << ui.boxes[0].text.toStdString();
    EXPECT_TRUE(ui.boxes[0].text.contains(QString::fromLatin1(c.max)))
        << ui.boxes[0].text.toStdString();
    EXPECT_EQ(Magic().Record().Value(c.line), old);
    EXPECT_EQ(ValueCell(c.line).data().toLongLong(), old);
    EXPECT_FALSE(Magic().isWindowModified());
    EXPECT_FALSE(Magic().Undo1->isEnabled());
    // The window goes on taking keys: a good entry after the box is taken.
    const std::int64_t good = OtherValue(c.line, old);
    TypeIntoCell(Magic().TVValues, ValueCell(c.line), QString::number(good), Qt::Key_Return);
    EXPECT_EQ(Magic().Record().Value(c.line), good);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, MagicEditorRefusals,
    ::testing::Values(RefusedCase{"PairWordAbove", 1, "105", "-151", "104"},
                      RefusedCase{"PairWordBelow", 30, "-152", "-151", "104"},
                      RefusedCase{"BytePair", 35, "256", "0", "255"},
                      RefusedCase{"Unsigned16Above", 40, "70000", "0", "65535"},
                      RefusedCase{"Unsigned16Negative", 102, "-1", "0", "65535"},
                      RefusedCase{"Signed32Above", 82, "2147483648", "-2147483648", "2147483647"},
                      RefusedCase{"TrailingLetters", 40, "12x", "0", "65535"},
                      RefusedCase{"Letters", 25, "abc", "-2147483648", "2147483647"}),
    testsupport::CaseName());

// Pairs pasted as "a,b" lines go in before the current pair as one step of undo; Ctrl+Z,
// Ctrl+Shift+Z and Ctrl+Y take it back and forth; Copy gives the same form back.
TEST_F(MagicEditor, PastedPairsAreOneStepThatUndoAndRedoFollow) {
    OpenShown(3); // three pairs
    const std::vector<MagicBumpPair> original = Magic().Record().Bumps();
    ASSERT_EQ(original.size(), 3u);
    std::vector<MagicBumpPair> pasted = original;
    pasted.insert(pasted.begin() + 1, {{7, 8}, {65534, 0}, {9, 10}});

    QTableView* bumps = Magic().TVBumps;
    bumps->setFocus();
    bumps->setCurrentIndex(bumps->model()->index(1, 0));
    QApplication::clipboard()->setText(QStringLiteral("7,8\r\n\r\n65534,0\n9,10\n"));
    QTest::keyClick(bumps, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Magic().Record().Bumps(), pasted);
    ASSERT_EQ(bumps->model()->rowCount(), 6);
    EXPECT_EQ(bumps->model()->index(2, 0).data().toUInt(), 65534u);
    EXPECT_TRUE(Magic().isWindowModified());

    QTest::keyClick(bumps, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Magic().Record().Bumps(), original) << "one step";
    EXPECT_EQ(bumps->model()->rowCount(), 3);
    EXPECT_FALSE(Magic().isWindowModified()) << "undone back to the record as opened";
    QTest::keyClick(bumps, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Magic().Record().Bumps(), pasted);
    EXPECT_EQ(bumps->model()->rowCount(), 6);
    QTest::keyClick(bumps, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(bumps, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Magic().Record().Bumps(), pasted);
    EXPECT_EQ(bumps->model()->index(3, 1).data().toUInt(), 10u);

    // The pasted rows are selected: Copy gives them in the form a paste takes.
    QTest::keyClick(bumps, Qt::Key_C, Qt::ControlModifier);
    const Refusable<std::vector<MagicBumpPair>> copied =
        ParseBumpPairs(FromQt(QApplication::clipboard()->text()));
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, std::vector<MagicBumpPair>(pasted.begin() + 1, pasted.begin() + 4));

    // A paste with a bad line, or a word 65535, changes nothing and says why.
    for (const QString& bad : {QStringLiteral("1,2\nthree,4\n"), QStringLiteral("1,65535\n")}) {
        QApplication::clipboard()->setText(bad);
        const std::size_t boxes = ui.boxes.size();
        QTest::keyClick(bumps, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(ui.boxes.size(), boxes + 1) << bad.toStdString();
        EXPECT_EQ(Magic().Record().Bumps(), pasted) << bad.toStdString();
    }
}

// Add appends a pair, Insert puts one before the current pair, Delete removes the selected
// pairs, also apart from each other, as one step; a word is typed into a cell as a value is.
TEST_F(MagicEditor, AddInsertAndDeleteWorkOnTheSelection) {
    OpenShown(3);
    std::vector<MagicBumpPair> expected = Magic().Record().Bumps();
    QTableView* bumps = Magic().TVBumps;

    QTest::mouseClick(Magic().BAdd, Qt::LeftButton);
    expected.push_back({0, 0});
    EXPECT_EQ(Magic().Record().Bumps(), expected);
    TypeIntoCell(bumps, bumps->model()->index(3, 1), QStringLiteral("300"), Qt::Key_Return);
    expected[3].second = 300;
    EXPECT_EQ(Magic().Record().Bumps(), expected);
    TypeIntoCell(bumps, bumps->model()->index(3, 0), QStringLiteral("65535"), Qt::Key_Return);
    WaitForBoxes(1);
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(Magic().Record().Bumps(), expected);
    TypeIntoCell(bumps, bumps->model()->index(3, 0), QStringLiteral("12x"), Qt::Key_Return);
    WaitForBoxes(2);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_TRUE(ui.boxes[1].text.contains(QStringLiteral("65534")))
        << ui.boxes[1].text.toStdString();
    EXPECT_EQ(Magic().Record().Bumps(), expected);

    bumps->setCurrentIndex(bumps->model()->index(1, 0));
    QTest::mouseClick(Magic().BInsert, Qt::LeftButton);
    expected.insert(expected.begin() + 1, MagicBumpPair{});
    EXPECT_EQ(Magic().Record().Bumps(), expected);
    ASSERT_EQ(bumps->model()->rowCount(), 5);

    QItemSelection rows;
    for (int row : {0, 2, 3})
        rows.select(bumps->model()->index(row, 0), bumps->model()->index(row, 1));
    bumps->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(Magic().BDelete->isEnabled());
    const std::vector<MagicBumpPair> beforeDelete = expected;
    QTest::mouseClick(Magic().BDelete, Qt::LeftButton);
    expected = {beforeDelete[1], beforeDelete[4]};
    EXPECT_EQ(Magic().Record().Bumps(), expected);
    ASSERT_EQ(bumps->model()->rowCount(), 2);
    EXPECT_EQ(bumps->model()->index(1, 1).data().toUInt(), 300u);
    Magic().Undo1->trigger();
    EXPECT_EQ(Magic().Record().Bumps(), beforeDelete);
    EXPECT_EQ(bumps->model()->rowCount(), 5);
}

// Changed rows are bold and marked; "Only changed" and the filter box choose the rows shown;
// "Reset to reference" takes the selected rows back in one step; the reference can be another
// record.
TEST_F(MagicEditor, TheReferenceMarksFiltersAndResetsRows) {
    kestrum::DescriptionTable[40] = "Front grip";
    kestrum::DescriptionTable[82] = "Rear GRIP balance";
    OpenShown(4);
    const MagicRecordValues opened = ExeRecord(4);
    MagicValuesModel* model = Magic().ValuesModel();
    for (const int line : {40, 82, 100}) {
        const QModelIndex cell = model->index(line - 1, MagicValuesModel::ColValue);
        ASSERT_TRUE(model->setData(
            cell,
            QString::number(OtherValue(line, opened.values[static_cast<std::size_t>(line - 1)])),
            Qt::EditRole));
    }
    for (int line = 1; line <= 139; ++line) {
        const bool changed = line == 40 || line == 82 || line == 100;
        const QModelIndex mark = model->index(line - 1, MagicValuesModel::ColMark);
        EXPECT_EQ(mark.data().toString(), changed ? MagicValuesModel::kChangedMark : QString())
            << line;
        EXPECT_EQ(model->index(line - 1, MagicValuesModel::ColValue)
                      .data(Qt::FontRole)
                      .value<QFont>()
                      .bold(),
                  changed)
            << line;
    }

    QAbstractItemModel* shown = Magic().TVValues->model();
    EXPECT_EQ(shown->rowCount(), 139);
    QTest::mouseClick(Magic().CBOnlyChanged, Qt::LeftButton);
    ASSERT_EQ(shown->rowCount(), 3);
    QTest::keyClicks(Magic().EFilter, QStringLiteral("grip"));
    ASSERT_EQ(shown->rowCount(), 2) << "description, whatever the case";
    QTest::mouseClick(Magic().CBOnlyChanged, Qt::LeftButton);
    EXPECT_EQ(shown->rowCount(), 2);
    Magic().EFilter->clear();
    QTest::keyClicks(Magic().EFilter, QStringLiteral("100"));
    ASSERT_EQ(shown->rowCount(), 1) << "a line number";
    EXPECT_EQ(shown->index(0, 0).data(MagicValuesModel::LineRole).toInt(), 100);
    Magic().EFilter->clear();
    QTest::mouseClick(Magic().CBOnlyChanged, Qt::LeftButton);
    ASSERT_EQ(shown->rowCount(), 3);

    // Two of the three rows selected, reset in one step.
    QItemSelection rows;
    for (int row : {0, 2})
        rows.select(shown->index(row, 0), shown->index(row, MagicValuesModel::ColCount - 1));
    Magic().TVValues->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    QTest::mouseClick(Magic().BResetToReference, Qt::LeftButton);
    EXPECT_EQ(Magic().Record().Value(40), opened.values[39]);
    EXPECT_EQ(Magic().Record().Value(100), opened.values[99]);
    EXPECT_NE(Magic().Record().Value(82), opened.values[81]);
    EXPECT_EQ(shown->rowCount(), 1);
    Magic().Undo1->trigger();
    EXPECT_NE(Magic().Record().Value(40), opened.values[39]);
    EXPECT_NE(Magic().Record().Value(100), opened.values[99]);
    EXPECT_EQ(shown->rowCount(), 3);
    QTest::mouseClick(Magic().CBOnlyChanged, Qt::LeftButton);

    // The reference becomes GP4.EXE's track 9: the rows that differ from it are marked.
    const MagicRecordValues other = ExeRecord(9);
    ui.answers.push_back([](QDialog& dialog) {
        auto* ask = qobject_cast<TFMagicSource*>(&dialog);
        ASSERT_NE(ask, nullptr);
        EXPECT_TRUE(ask->RBOpened->isEnabled());
        EXPECT_TRUE(ask->RBOtherFile->isEnabled());
        ask->RBExe->click();
        ask->SEExeTrack->setValue(9);
        ask->BOK->click();
    });
    QTest::mouseClick(Magic().BSetReference, Qt::LeftButton);
    EXPECT_TRUE(Magic().LReference->text().contains(QStringLiteral("GP4.EXE track 9")));
    int differing = 0;
    for (int line = 1; line <= 139; ++line) {
        const bool differs =
            Magic().Record().Value(line) != other.values[static_cast<std::size_t>(line - 1)];
        differing += differs;
        EXPECT_EQ(model->IsChanged(line), differs) << line;
        EXPECT_EQ(model->index(line - 1, MagicValuesModel::ColReference).data().toLongLong(),
                  other.values[static_cast<std::size_t>(line - 1)]);
    }
    EXPECT_GT(differing, 3);
    EXPECT_TRUE(ui.boxes.empty());
}

enum class CloseAnswer { Cancel, Discard, Save, SaveThenCancelTheDialog };

struct CloseCase {
    const char* name;
    CloseAnswer answer;
    bool closes;
    bool written;
};

class MagicEditorClosing : public MagicEditor, public ::testing::WithParamInterface<CloseCase> {};

// Closing with changes asks Save, Discard or Cancel: Cancel and a cancelled save keep the window
// and the changes; Discard closes and writes nothing; Save writes a magic text file that compiles
// to the edited record, then closes.
TEST_P(MagicEditorClosing, ClosingWithChangesAsks) {
    const CloseCase& c = GetParam();
    OpenShown(6);
    TypeIntoCell(Magic().TVValues, ValueCell(40), QStringLiteral("4321"), Qt::Key_Return);
    ASSERT_TRUE(Magic().isWindowModified());
    const std::string output = dir / "edited.md3";
    switch (c.answer) {
    case CloseAnswer::Cancel:
        ui.boxAnswers.push_back(QMessageBox::Cancel);
        break;
    case CloseAnswer::Discard:
        ui.boxAnswers.push_back(QMessageBox::Discard);
        break;
    case CloseAnswer::Save:
        ui.boxAnswers.push_back(QMessageBox::Save);
        ui.answers.push_back(ChooseFile(output));
        break;
    case CloseAnswer::SaveThenCancelTheDialog:
        ui.boxAnswers.push_back(QMessageBox::Save);
        ui.answers.push_back(CancelDialog());
        break;
    }
    const fileio::Bytes edited = Magic().Record().RecordBytes();
    Magic().close();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].icon, QMessageBox::Question);
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("GP4.EXE track")));
    EXPECT_EQ(Magic().isVisible(), !c.closes);
    EXPECT_EQ(Magic().Record().Value(40), 4321);
    EXPECT_EQ(fs::exists(output), c.written);
    if (c.written) {
        std::optional<fileio::Bytes> compiled = ReadMagicRecordFile(output);
        ASSERT_TRUE(compiled);
        EXPECT_EQ(*compiled, edited);
        EXPECT_FALSE(Magic().isWindowModified());
    } else {
        EXPECT_TRUE(Magic().isWindowModified());
    }
    if (Magic().isVisible()) {
        // Undone to the record as opened, the window closes without a question.
        Magic().Undo1->trigger();
        ASSERT_FALSE(Magic().isWindowModified());
        Magic().close();
        EXPECT_FALSE(Magic().isVisible());
        EXPECT_EQ(ui.boxes.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, MagicEditorClosing,
                         ::testing::Values(CloseCase{"Cancel", CloseAnswer::Cancel, false, false},
                                           CloseCase{"Discard", CloseAnswer::Discard, true, false},
                                           CloseCase{"Save", CloseAnswer::Save, true, true},
                                           CloseCase{"SaveCancelled",
                                                     CloseAnswer::SaveThenCancelTheDialog, false,
                                                     false}),
                         testsupport::CaseName());

} // namespace
