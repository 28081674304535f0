// The GP4info editor, driven through its grid and buttons: the states after
// each refill, Add, Delete, in-place edits, Save and Cancel, and the rows
// staying in step with the entries they show.
#include "tests/ui/UiTestHarness.h"

#include "core/KestrumVar.h"
#include "core/base/Messages.h"
#include "ui/FileNameEdit.h"
#include "ui/StringGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <utility>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A track file whose last bytes before the checksum are a GP4info block.
fileio::Bytes TrackWithInfo(const Entries& entries) {
    // The block is built as '#GP4INFO|' then 'name|value|' for each entry, then '#'. For example,
    // {{"Track", "Monza"}} gives "#GP4INFO|Track|Monza|#", and no entries give "#GP4INFO|#". The
    // filler bytes and the zero byte come before it.
    fileio::Bytes body(24, 0x5A);
    body.push_back(0x00);
    std::string block = "#GP4INFO|";
    for (const auto& [name, value] : entries)
        block += name + "|" + value + "|";
    block += "#";
    body.insert(body.end(), block.begin(), block.end());
    return MakeTrack(0, 0, body);
}

// Returns the items of the global list that the editor fills and edits, each as "name=value". The
// tests compare these strings directly.
std::vector<std::string> ListNow() {
    return kestrum::GP4InfoList.Items();
}

// Every test opens the editor through the main window. Because of that, the editor's list, grid
// and buttons are seen the way a user reaches them. Settings are written before Start.
class Gp4InfoEditor : public WindowTest {
  protected:
    void SetUp() override {
        WriteSettings(dir / "nowhere/GP4.EXE", "");
        Start();
    }

    // Names the track file in the main window and opens the editor on it; actions run while it
    // is open, after what its showing did.
    void Open(const fileio::Bytes& track, std::function<void(TFEditGP4info&)> actions) {
        // Each Open overwrites the same track file. A second Open in one test therefore shows the
        // new bytes, not the earlier ones.
        WriteBytes(trackPath, track);
        OpenAgain(std::move(actions));
    }
    void OpenAgain(std::function<void(TFEditGP4info&)> actions) {
        // The track field must be filled before the button can be clicked. The ASSERT checks that
        // naming the file enabled it. If it fails, it only leaves this helper.
        Main().FETrackFile->Edit()->setText(ToQt(trackPath));
        ASSERT_TRUE(Main().BEditGP4info->isEnabled());
        // Pushing to the front makes this the next answer taken. The editor dialog, shown modally
        // by the click, consumes it before any answer pushed later inside the actions.
        ui.answers.push_front([actions](QDialog& d) { actions(static_cast<TFEditGP4info&>(d)); });
        Main().BEditGP4info->click();
    }

    // Opens the in-place editor of a value cell.
    static QLineEdit* EditCell(TFEditGP4info& e, int row) {
        // setCurrentCell takes (row, column), while Cell takes (column, row). Column 1 holds
        // values and column 0 holds names. The result is null if no QLineEdit editor opened, so
        // callers assert on it.
        e.SGGP4Info->setCurrentCell(row, 1);
        e.SGGP4Info->editItem(e.SGGP4Info->item(row, 1));
        return qobject_cast<QLineEdit*>(e.SGGP4Info->ActiveEditor());
    }
    // The grid ends the edit from its event loop.
    static void PressReturn(QLineEdit* editor) {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    static void EmptyCell(QLineEdit* editor) {
        // Selecting all and pressing one Backspace empties the text in a single change. The list
        // then sees the value become empty at once, not one character at a time.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
    }

    // The same path is used for every Open in a test, and it is also read back for the saved-file
    // checks.
    std::string trackPath = dir / "t.dat";
};

// One row of the state table: the entries in the file, whether it has a block at all, and then the
// expected row count, grid editability and whether Save and Delete are enabled.
struct StateCase {
    const char* name;
    Entries entries;
    bool hasBlock;
    int rows;
    bool editable;
    bool save;
    bool del;
};
// gtest prints the parameter with this. ThreeEntries, for example, prints "ThreeEntries: 3
// entries, 3 rows, editable, save, delete".
void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name << ": " << c.entries.size() << " entries" << (c.hasBlock ? "" : ", no block")
        << ", " << c.rows << " rows" << (c.editable ? ", editable" : "") << (c.save ? ", save" : "")
        << (c.del ? ", delete" : "");
}

class Gp4InfoStates : public Gp4InfoEditor, public ::testing::WithParamInterface<StateCase> {};

// The table shows several rules. An empty list still shows one blank row that cannot be edited.
// Save needs at least one entry, and Delete needs at least two. Add is enabled in every state.
TEST_P(Gp4InfoStates, FollowTheNumberOfEntries) {
    const StateCase& c = GetParam();
    // A track of 30 bytes of 1 has no GP4info block. This is different from a block with no
    // entries.
    Open(c.hasBlock ? TrackWithInfo(c.entries) : MakeTrack(0, 0, fileio::Bytes(30, 1)),
         [&](TFEditGP4info& e) {
             EXPECT_EQ(e.SGGP4Info->rowCount(), c.rows);
             EXPECT_EQ(e.SGGP4Info->Editing(), c.editable);
             EXPECT_EQ(e.BSave->isEnabled(), c.save);
             EXPECT_EQ(e.BDelete->isEnabled(), c.del);
             EXPECT_TRUE(e.BAdd->isEnabled());
             for (int i = 0; i < static_cast<int>(c.entries.size()); ++i) {
                 // Row i shows entry i: its name in column 0 and its value in column 1.
                 EXPECT_EQ(FromQt(e.SGGP4Info->Cell(0, i)), At(c.entries, i).first);
                 EXPECT_EQ(FromQt(e.SGGP4Info->Cell(1, i)), At(c.entries, i).second);
             }
             if (c.entries.empty()) {
                 EXPECT_TRUE(e.SGGP4Info->Cell(0, 0).isEmpty());
                 EXPECT_TRUE(e.SGGP4Info->Cell(1, 0).isEmpty());
             }
         });
    // Only a missing block brings a message box. An empty block is read silently, the same way as
    // a block with entries.
    if (c.hasBlock) {
        EXPECT_TRUE(ui.boxes.empty());
    } else {
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, Shown(msg::kNoGP4Info));
        EXPECT_EQ(ui.boxes[0].title, QStringLiteral("Torvex-4"));
        EXPECT_EQ(ui.boxes[0].icon, QMessageBox::NoIcon);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Gp4InfoStates,
    ::testing::Values(StateCase{"NoBlock", {}, false, 1, false, false, false},
                      StateCase{"EmptyBlock", {}, true, 1, false, false, false},
                      StateCase{"OneEntry", {{"Track", "Monza"}}, true, 1, true, true, false},
                      StateCase{"ThreeEntries",
                                {{"Track", "Monza"}, {"Author", "me"}, {"Laps", "53"}},
                                true,
                                3,
                                true,
                                true,
                                true}),
    testsupport::CaseName());

// The second showing must not keep the two rows left from the first one, even though the new file
// has no block to replace them.
TEST_F(Gp4InfoEditor, ATrackWithoutABlockAfterOneWithEntriesShowsAnEmptyList) {
    Open(TrackWithInfo({{"a", "1"}, {"b", "2"}}),
         [](TFEditGP4info& e) { EXPECT_EQ(e.SGGP4Info->rowCount(), 2); });
    Open(MakeTrack(0, 0, fileio::Bytes(30, 1)), [](TFEditGP4info& e) {
        EXPECT_EQ(e.SGGP4Info->rowCount(), 1);
        EXPECT_TRUE(e.SGGP4Info->Cell(0, 0).isEmpty());
        EXPECT_FALSE(e.SGGP4Info->Editing());
        EXPECT_FALSE(e.BSave->isEnabled());
        EXPECT_FALSE(e.BDelete->isEnabled());
    });
    EXPECT_EQ(ui.BoxTexts(), std::vector<QString>{Shown(msg::kNoGP4Info)});
}

TEST_F(Gp4InfoEditor, AFreshlyAddedNameIsSavedWithAnEmptyValue) {
    // The original track has no block, so saving after Add has to create one.
    const fileio::Bytes original = MakeTrack(0, 0, fileio::Bytes(30, 0));
    Open(original, [&](TFEditGP4info& e) {
        ui.answers.push_front(AnswerText(QStringLiteral("Sector")));
        e.BAdd->click();
        EXPECT_EQ(FromQt(e.SGGP4Info->Cell(0, 0)), "Sector");
        EXPECT_TRUE(e.SGGP4Info->Cell(1, 0).isEmpty());
        EXPECT_TRUE(e.BSave->isEnabled());
        EXPECT_FALSE(e.BDelete->isEnabled());
        e.BSave->click();
        EXPECT_FALSE(e.isVisible());
    });
    const std::string text = ReadText(trackPath);
    // The block starts at original.size() - 4, where the original's last four bytes began. Its 18
    // characters are "#GP4INFO|" (9), "Sector" (6), "||" (2) and "#" (1).
    EXPECT_EQ(text.substr(original.size() - 4, 18), "#GP4INFO|Sector||#");
    ASSERT_FALSE(ui.busyCursorShown.empty());
    // The harness recorded busy-cursor changes during Save, and the last one recorded is true.
    EXPECT_TRUE(ui.busyCursorShown.back());
}

// One Add attempt: the text typed into the input box, the list expected afterwards, and the one
// box text expected, if any.
struct AddCase {
    const char* name;
    std::optional<QString> typed; // nothing: Cancel
    std::vector<std::string> list;
    std::string message; // empty: none
};
void PrintTo(const AddCase& c, std::ostream* os) {
    *os << c.name << ": "
        << (c.typed ? testsupport::Quoted(c.typed->toStdString()) : std::string("cancelled"))
        << (c.message.empty() ? "" : ", told ") << c.message;
}

class Gp4InfoAdd : public Gp4InfoEditor, public ::testing::WithParamInterface<AddCase> {};

// Add puts a name in the list only if the name is new. Names are compared regardless of letter
// case and without trimming. The name also needs a non-blank character and no '|' or '#'. A row is
// added for each new entry.
TEST_P(Gp4InfoAdd, AddsOnlyANewStorableName) {
    const AddCase& c = GetParam();
    Open(TrackWithInfo({{"Ab", "1"}}), [&](TFEditGP4info& e) {
        // This answer is for the input box that the Add click opens.
        ui.answers.push_front(c.typed ? AnswerText(*c.typed) : CancelDialog());
        e.BAdd->click();
        EXPECT_EQ(ListNow(), c.list);
        EXPECT_EQ(e.SGGP4Info->rowCount(), static_cast<int>(c.list.size()));
    });
    if (c.message.empty()) {
        EXPECT_TRUE(ui.boxes.empty());
    } else {
        EXPECT_EQ(ui.BoxTexts(), std::vector<QString>{ToQt(c.message)});
    }
}

// "AB" clashes with "Ab" and the box quotes the typed text. A name of only blanks and a cancelled
// input are dropped without a box. " Ab" is new because the leading blank is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, Gp4InfoAdd,
    ::testing::Values(AddCase{"New", QStringLiteral("Laps"), {"Ab=1", "Laps="}, ""},
                      AddCase{"SameNameOtherCase",
                              QStringLiteral("AB"),
                              {"Ab=1"},
                              "Value 'AB' is already defined."},
                      AddCase{"BlanksOnly", QStringLiteral("  \t "), {"Ab=1"}, ""},
                      AddCase{"Cancelled", std::nullopt, {"Ab=1"}, ""},
                      AddCase{"LeadingBlankKept", QStringLiteral(" Ab"), {"Ab=1", " Ab="}, ""},
                      AddCase{"Bar", QStringLiteral("a|b"), {"Ab=1"}, msg::kUnstorableText},
                      AddCase{"Hash", QStringLiteral("#x"), {"Ab=1"}, msg::kUnstorableText}),
    testsupport::CaseName());

// Row 1 shows "b", so Delete removes b=2. With one entry left, the button is disabled and the
// handler called directly also leaves the entry in place.
TEST_F(Gp4InfoEditor, DeleteRemovesTheSelectedRowButNeverTheLastEntry) {
    Open(TrackWithInfo({{"a", "1"}, {"b", "2"}}), [](TFEditGP4info& e) {
        e.SGGP4Info->setCurrentCell(1, 1);
        e.BDelete->click();
        EXPECT_EQ(ListNow(), std::vector<std::string>{"a=1"});
        EXPECT_EQ(e.SGGP4Info->rowCount(), 1);
        EXPECT_FALSE(e.BDelete->isEnabled());
        e.BDeleteClick(); // even when asked directly
        EXPECT_EQ(ListNow(), std::vector<std::string>{"a=1"});
    });
}

// With the grid focused, a typed character replaces the selected value "2" by "Z". The list takes
// it before any Return or Save, and Save writes "#GP4INFO|a|1|b|Z|#".
TEST_F(Gp4InfoEditor, ATypedCharacterReplacesTheSelectedValueAtOnceAndIsSaved) {
    Open(TrackWithInfo({{"a", "1"}, {"b", "2"}}), [](TFEditGP4info& e) {
        e.SGGP4Info->setFocus();
        e.SGGP4Info->setCurrentCell(1, 1);
        QTest::keyClicks(e.SGGP4Info, QStringLiteral("Z"));
        EXPECT_EQ(ListNow(), (std::vector<std::string>{"a=1", "b=Z"}));
        e.BSave->click();
    });
    EXPECT_NE(ReadText(trackPath).find("#GP4INFO|a|1|b|Z|#"), std::string::npos);
}

// Emptying the value removes its entry from the list at once. The rows keep showing three entries
// until Return ends the edit and the grid is refilled.
TEST_F(Gp4InfoEditor, AnEmptiedValueRemovesItsEntryAndTheRowsFollowWhenTheEditEnds) {
    Open(TrackWithInfo({{"a", "1"}, {"b", "2"}, {"c", "3"}}), [](TFEditGP4info& e) {
        QLineEdit* editor = EditCell(e, 0);
        ASSERT_NE(editor, nullptr);
        EmptyCell(editor);
        EXPECT_EQ(ListNow(), (std::vector<std::string>{"b=2", "c=3"}));
        PressReturn(editor);
        // Refilled: row i shows entry i again.
        ASSERT_EQ(e.SGGP4Info->rowCount(), 2);
        EXPECT_EQ(FromQt(e.SGGP4Info->Cell(0, 0)), "b");
        EXPECT_EQ(FromQt(e.SGGP4Info->Cell(0, 1)), "c");
        // So Delete removes the entry the selected row shows.
        e.SGGP4Info->setCurrentCell(1, 1);
        e.BDelete->click();
        EXPECT_EQ(ListNow(), std::vector<std::string>{"b=2"});
    });
}

// Emptying "a" and typing "9" adds the entry back under "a", not under the name now in that row.
// After the refill, every row's value matches the list's value for that row's name.
TEST_F(Gp4InfoEditor, RetypingAnEmptiedValueStaysWithItsOwnName) {
    Open(TrackWithInfo({{"a", "1"}, {"b", "2"}}), [](TFEditGP4info& e) {
        QLineEdit* editor = EditCell(e, 0);
        ASSERT_NE(editor, nullptr);
        EmptyCell(editor);
        QTest::keyClicks(editor, QStringLiteral("9"));
        EXPECT_EQ(kestrum::GP4InfoList.Values("a"), "9");
        EXPECT_EQ(kestrum::GP4InfoList.Values("b"), "2");
        PressReturn(editor);
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(FromQt(e.SGGP4Info->Cell(1, row)),
                      kestrum::GP4InfoList.Values(FromQt(e.SGGP4Info->Cell(0, row))));
    });
}

// Once the only entry is emptied, the count is 0 and Save is disabled even with the editor still
// open. EndEdit then leaves one blank row that cannot be edited. Nothing is saved, so the file
// keeps its bytes.
TEST_F(Gp4InfoEditor, SaveIsDisabledAsSoonAsTheListBecomesEmpty) {
    const fileio::Bytes original = TrackWithInfo({{"a", "1"}});
    Open(original, [](TFEditGP4info& e) {
        QLineEdit* editor = EditCell(e, 0);
        ASSERT_NE(editor, nullptr);
        EmptyCell(editor);
        EXPECT_EQ(kestrum::GP4InfoList.Count(), 0u);
        EXPECT_FALSE(e.BSave->isEnabled()) << "while the cell is still being edited";
        e.SGGP4Info->EndEdit();
        EXPECT_EQ(e.SGGP4Info->rowCount(), 1);
        EXPECT_TRUE(e.SGGP4Info->Cell(0, 0).isEmpty());
        EXPECT_FALSE(e.SGGP4Info->Editing());
        EXPECT_FALSE(e.BSave->isEnabled());
    });
    EXPECT_EQ(ReadBytes(trackPath), original);
}

// Of "x#", the "x" is accepted and the "#" is refused, so the text and the list both read "1x".
TEST_F(Gp4InfoEditor, AValueHoldingABarOrAHashIsRefusedAtOnce) {
    Open(TrackWithInfo({{"a", "1"}}), [&](TFEditGP4info& e) {
        QLineEdit* editor = EditCell(e, 0);
        ASSERT_NE(editor, nullptr);
        editor->end(false);
        QTest::keyClicks(editor, QStringLiteral("x#"));
        EXPECT_EQ(editor->text(), QStringLiteral("1x"));
        EXPECT_EQ(ListNow(), std::vector<std::string>{"a=1x"});
        // The box comes once the key handler has returned, from the event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui.boxes.size() == 1u; }));
        // The refusal may have closed the cell editor, so it is opened again before the '|' is
        // typed. The '|' also leaves the list unchanged and brings a second box with the same
        // text.
        editor = EditCell(e, 0);
        ASSERT_NE(editor, nullptr);
        editor->end(false);
        QTest::keyClicks(editor, QStringLiteral("|"));
        EXPECT_EQ(ListNow(), std::vector<std::string>{"a=1x"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui.boxes.size() == 2u; }));
    });
    EXPECT_EQ(ui.BoxTexts(),
              (std::vector<QString>{ToQt(msg::kUnstorableText), ToQt(msg::kUnstorableText)}));
}

// The text a value cell shows: the open editor's, else the cell's own.
QString ShownValue(TFEditGP4info& e, int row) {
    if (auto* editor = qobject_cast<QLineEdit*>(e.SGGP4Info->ActiveEditor()))
        return editor->text();
    return e.SGGP4Info->Cell(1, row);
}

struct RefusalCase {
    const char* name;
    char key;
    BoxDismissal dismissal;
};
// The array is indexed by the enum's integer value, so its order must follow BoxDismissal's
// enumerators.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    static const char* const kDismissals[] = {"click", "Return", "Escape"};
    *os << c.name << ": key " << testsupport::Quoted(std::string(1, c.key)) << ", box closed by "
        << kDismissals[static_cast<int>(c.dismissal)];
}

class Gp4InfoRefusal : public Gp4InfoEditor, public ::testing::WithParamInterface<RefusalCase> {};

// The key goes to the open cell editor as a real key event and the box runs its own event loop
// until it is dismissed like a user would: the dialog, its list and the cell's text live on as
// they were before the key, and the dialog still saves.
TEST_P(Gp4InfoRefusal, DismissingTheBoxLeavesTheDialogAndTheTextAsTheyWere) {
    const RefusalCase& c = GetParam();
    // This is set before Open, so the harness closes the refusal box this way.
    ui.boxDismissal = c.dismissal;
    Open(TrackWithInfo({{"a", "1"}, {"b", "2"}}), [&](TFEditGP4info& e) {
        QLineEdit* editor = EditCell(e, 1);
        ASSERT_NE(editor, nullptr);
        editor->end(false);
        QTest::keyClick(editor, Qt::Key_X);
        QTest::keyClick(editor, c.key);
        // This waits until the box has been shown and closed and the editor dialog is the active
        // modal widget again.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return ui.boxes.size() == 1u && QApplication::activeModalWidget() == &e; }));
        // Events queued by closing the box run before the checks, so the checks see their outcome.
        QCoreApplication::processEvents();
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(ui.BoxTexts(), std::vector<QString>{ToQt(msg::kUnstorableText)});
        EXPECT_EQ(ListNow(), (std::vector<std::string>{"a=1", "b=2x"}));
        EXPECT_EQ(ShownValue(e, 1), QStringLiteral("2x"));
        e.BSave->click();
    });
    // The accepted "x" survives the refusal and is written by Save.
    EXPECT_NE(ReadText(trackPath).find("#GP4INFO|a|1|b|2x|#"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, Gp4InfoRefusal,
                         ::testing::Values(RefusalCase{"BarClick", '|', BoxDismissal::Click},
                                           RefusalCase{"BarReturn", '|', BoxDismissal::Return},
                                           RefusalCase{"BarEscape", '|', BoxDismissal::Escape},
                                           RefusalCase{"HashClick", '#', BoxDismissal::Click},
                                           RefusalCase{"HashReturn", '#', BoxDismissal::Return},
                                           RefusalCase{"HashEscape", '#', BoxDismissal::Escape}),
                         testsupport::CaseName());

// After the clipboard text "p|q" is pasted at the end, neither "p" nor "q" gets in. The value
// stays "1", and one box is shown.
TEST_F(Gp4InfoEditor, APastedBarIsRefusedWhole) {
    Open(TrackWithInfo({{"a", "1"}}), [&](TFEditGP4info& e) {
        QLineEdit* editor = EditCell(e, 0);
        ASSERT_NE(editor, nullptr);
        QApplication::clipboard()->setText(QStringLiteral("p|q"));
        editor->end(false);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui.boxes.size() == 1u; }));
        EXPECT_EQ(ListNow(), std::vector<std::string>{"a=1"});
        EXPECT_EQ(ShownValue(e, 0), QStringLiteral("1"));
    });
}

// Name=Monza, Author=Me, Year=2001: the user selects "Me", presses F2, Ctrl+A and BackSpace, and
// clicks the next button while the emptied row is still selected. The emptied entry is gone;
// the other two stay, whatever the button.
TEST_F(Gp4InfoEditor, AButtonClickedRightAfterEmptyingACellActsOnTheEntriesTheUserSees) {
    // Each pass reopens the same file with these three entries and clears the recorded boxes, so
    // the three buttons are checked independently.
    const Entries entries{{"Name", "Monza"}, {"Author", "Me"}, {"Year", "2001"}};
    for (const char* button : {"BDelete", "BAdd", "BSave"}) {
        SCOPED_TRACE(button);
        ui.boxes.clear();
        Open(TrackWithInfo(entries), [&](TFEditGP4info& e) {
            QTableWidget* grid = e.SGGP4Info;
            const QRect me = grid->visualRect(grid->model()->index(1, 1));
            // A real mouse click at the cell's center selects row 1, the Author value, the way a
            // user would.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, me.center());
            ASSERT_EQ(grid->currentRow(), 1);
            QTest::keyClick(grid, Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(e.SGGP4Info->ActiveEditor());
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_Backspace);
            // The emptied Author entry has already left the list, while its row is still selected.
            EXPECT_EQ(ListNow(), (std::vector<std::string>{"Name=Monza", "Year=2001"}));
            if (std::string(button) == "BAdd")
                ui.answers.push_front(AnswerText(QStringLiteral("Laps")));
            // The buttons are found by object name, which matches the member names used elsewhere.
            QTest::mouseClick(e.findChild<QPushButton*>(QString::fromUtf8(button)), Qt::LeftButton);
            QCoreApplication::processEvents();
            // After Add, "Laps" comes after the two remaining entries. After Delete, no other
            // entry is lost. A clicked Save closes the dialog by itself, so the other two buttons
            // are followed by an explicit Save.
            if (std::string(button) == "BAdd") {
                EXPECT_EQ(ListNow(),
                          (std::vector<std::string>{"Name=Monza", "Year=2001", "Laps="}));
                e.BSave->click();
            } else if (std::string(button) == "BDelete") {
                EXPECT_EQ(ListNow(), (std::vector<std::string>{"Name=Monza", "Year=2001"}));
                e.BSave->click();
            }
            EXPECT_FALSE(e.isVisible());
        });
        const std::string saved = ReadText(trackPath);
        const std::string expected = std::string(button) == "BAdd"
                                         ? "#GP4INFO|Name|Monza|Year|2001|Laps||#"
                                         : "#GP4INFO|Name|Monza|Year|2001|#";
        EXPECT_NE(saved.find(expected), std::string::npos) << saved;
        EXPECT_TRUE(ui.boxes.empty());
    }
}

// b=2 and c=3 keep their order and a=9 is appended. The current row follows it to row 2, so Delete
// removes a=9.
TEST_F(Gp4InfoEditor, AfterAnEditTheSelectionStaysOnTheEditedEntry) {
    // Emptying "a" and typing again moves the entry to the end of the list; the selection
    // follows it, so Delete removes that entry and not the one now in its old row.
    Open(TrackWithInfo({{"a", "1"}, {"b", "2"}, {"c", "3"}}), [](TFEditGP4info& e) {
        QLineEdit* editor = EditCell(e, 0);
        ASSERT_NE(editor, nullptr);
        EmptyCell(editor);
        QTest::keyClicks(editor, QStringLiteral("9"));
        PressReturn(editor);
        EXPECT_EQ(ListNow(), (std::vector<std::string>{"b=2", "c=3", "a=9"}));
        EXPECT_EQ(e.SGGP4Info->currentRow(), 2);
        QTest::mouseClick(e.BDelete, Qt::LeftButton);
        EXPECT_EQ(ListNow(), (std::vector<std::string>{"b=2", "c=3"}));
    });
}

// Both rows show "1", the value of the first entry matching without regard to case.
TEST_F(Gp4InfoEditor, NamesEqualApartFromCaseShowAndEditTheFirstEntry) {
    Open(TrackWithInfo({{"Ab", "1"}, {"aB", "2"}}), [](TFEditGP4info& e) {
        EXPECT_EQ(FromQt(e.SGGP4Info->Cell(1, 0)), "1");
        EXPECT_EQ(FromQt(e.SGGP4Info->Cell(1, 1)), "1");
        QLineEdit* editor = EditCell(e, 1);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("7"));
        // Editing row 1 writes to the first entry: its value becomes "7" and its name takes row
        // 1's spelling "aB". The second entry stays "aB=2".
        EXPECT_EQ(ListNow(), (std::vector<std::string>{"aB=7", "aB=2"}));
    });
}

// Cancel after an Add and a Delete writes nothing. The next showing reads the file again instead
// of keeping the changed list.
TEST_F(Gp4InfoEditor, CancelLeavesTheTrackFileAsItWasAndTheNextShowingRereadsIt) {
    const fileio::Bytes original = TrackWithInfo({{"a", "1"}, {"b", "2"}});
    Open(original, [&](TFEditGP4info& e) {
        ui.answers.push_front(AnswerText(QStringLiteral("new")));
        e.BAdd->click();
        e.SGGP4Info->setCurrentCell(0, 1);
        e.BDelete->click();
        e.BCancel->click();
        EXPECT_FALSE(e.isVisible());
    });
    EXPECT_EQ(ReadBytes(trackPath), original);
    OpenAgain([](TFEditGP4info& e) {
        EXPECT_EQ(ListNow(), (std::vector<std::string>{"a=1", "b=2"}));
        EXPECT_EQ(e.SGGP4Info->rowCount(), 2);
    });
}

} // namespace

namespace {

// A block written by another program, read only in part: a '#' inside a value.
fileio::Bytes TrackWithPartialInfo() {
    // The '#' in "Jo#2" ends the reading early, so only title=Monza is taken from the block.
    const std::string body = std::string(24, 'Z') + std::string(1, '\0') +
                             "#GP4INFO|title|Monza|author|Jo#2|year|2004|#";
    return MakeTrack(0, 0, fileio::Bytes(body.begin(), body.end()));
}

} // namespace

// An edit followed by Save still leaves the file's bytes unchanged. The dialog closes, and a
// single box is shown.
TEST_F(Gp4InfoEditor, ABlockReadInPartIsShownButNeverSaved) {
    const fileio::Bytes original = TrackWithPartialInfo();
    Open(original, [&](TFEditGP4info& e) {
        EXPECT_EQ(ListNow(), std::vector<std::string>{"title=Monza"});
        QLineEdit* editor = EditCell(e, 0);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_X);
        PressReturn(editor);
        e.BSave->click();
        EXPECT_FALSE(e.isVisible());
    });
    EXPECT_EQ(ReadBytes(trackPath), original);
    EXPECT_EQ(ui.BoxTexts(), std::vector<QString>{ToQt(msg::kGP4InfoPartial)});
}

TEST_F(Gp4InfoEditor, AddingANameEqualButForLetterCaseInUtf8IsRefused) {
    Open(TrackWithInfo({{"\xC3\x89t\xC3\xA9", "1"}, {"\xCE\x9A", "2"}}), [&](TFEditGP4info& e) {
        // E acute in the other case is the same name; iota with tonos is not kappa.
        ui.answers.push_front(AnswerText(QString::fromUtf8("\xC3\xA9T\xC3\x89")));
        e.BAdd->click();
        ui.answers.push_front(AnswerText(QString::fromUtf8("\xCE\x8A")));
        e.BAdd->click();
        // Only the first Add is refused, with a box quoting the typed text. The second name is
        // appended with an empty value.
        EXPECT_EQ(ListNow(),
                  (std::vector<std::string>{"\xC3\x89t\xC3\xA9=1", "\xCE\x9A=2", "\xCE\x8A="}));
    });
    EXPECT_EQ(ui.BoxTexts(), std::vector<QString>{QString::fromUtf8(
                                 "Value '\xC3\xA9T\xC3\x89' is already defined.")});
}
