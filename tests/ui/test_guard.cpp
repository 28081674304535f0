// An exception from a handler of any window reaches the user in the error box
// and never crosses Qt's event loop: the window stays usable afterwards. A
// handler that answers a component's question (the grid's) refuses when it
// fails, and its error box waits until the key that asked has been handled.
#include "tests/ui/UiTestHarness.h"

#include "core/KestrumVar.h"
#include "core/base/Messages.h"
#include "ui/FileNameEdit.h"
#include "ui/StringGrid.h"
#include "ui/UiGuard.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <stdexcept>

namespace {

const char* const kFailure = "The handler failed";
const QString kFailureShown = QStringLiteral("The handler failed.");

// A user interface on which the next dialog matching failOn fails to open: the handler that
// opens it throws from inside, as a failing command would.
class FailingUi : public ScriptedUi {
  public:
    std::function<bool(QDialog&)> failOn;

    int ExecModal(QDialog& dialog) override {
        if (failOn && failOn(dialog)) {
            failOn = nullptr;
            throw std::runtime_error(kFailure);
        }
        return ScriptedUi::ExecModal(dialog);
    }
};

std::function<bool(QDialog&)> Named(const char* name) {
    return [name](QDialog& dialog) { return dialog.objectName() == QLatin1String(name); };
}

std::function<bool(QDialog&)> BoxWithIcon(QMessageBox::Icon icon) {
    return [icon](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        return box != nullptr && box->icon() == icon;
    };
}

void ExpectOneErrorBox(const FailingUi& ui) {
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, kFailureShown);
    EXPECT_EQ(ui.boxes[0].title, ToQt(msg::kAppTitle));
    EXPECT_EQ(ui.boxes[0].icon, QMessageBox::Critical);
}

// One entry, "Name" = "Monza", in the GP4info block of a track file.
fileio::Bytes TrackWithOneEntry() {
    fileio::Bytes body(24, 0x5A);
    body.push_back(0x00);
    const std::string block = "#GP4INFO|Name|Monza|#";
    body.insert(body.end(), block.begin(), block.end());
    return MakeTrack(0, 0, body);
}

class GuardedHandlers : public WindowTest {
  protected:
    void SetUp() override {
        WriteSettings(dir / "nowhere/GP4.EXE", "");
        Start();
        ASSERT_TRUE(failing.boxes.empty());
        WriteBytes(trackPath, TrackWithOneEntry());
        Main().FETrackFile->Edit()->setText(ToQt(trackPath));
        ASSERT_TRUE(Main().BEditGP4info->isEnabled());
    }

    // Opens the GP4info editor; actions run while it is open.
    void InEditor(std::function<void(TFEditGP4info&)> actions) {
        failing.answers.push_back(
            [actions](QDialog& d) { actions(static_cast<TFEditGP4info&>(d)); });
        Main().BEditGP4info->click();
    }

    std::string trackPath = dir / "t.dat";
    // Installed over the fixture's own for the test's lifetime.
    FailingUi failing;
};

struct MainCase {
    const char* name;
    const char* failingDialog;
    std::function<void(TFKestrum&)> act;
};
void PrintTo(const MainCase& c, std::ostream* os) {
    *os << c.name << ": " << c.failingDialog << " fails";
}

class GuardedMainWindow : public GuardedHandlers, public ::testing::WithParamInterface<MainCase> {};

TEST_P(GuardedMainWindow, AFailingCommandShowsTheErrorBoxAndTheWindowGoesOn) {
    const MainCase& c = GetParam();
    failing.failOn = Named(c.failingDialog);
    c.act(Main());
    ExpectOneErrorBox(failing);
    EXPECT_TRUE(Main().isVisible());
    // The command works again once the failure is gone.
    c.act(Main());
    EXPECT_EQ(failing.dialogs.back(), QLatin1String(c.failingDialog));
    EXPECT_EQ(failing.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardedMainWindow,
    ::testing::Values(MainCase{"About", "FAbout", [](TFKestrum& w) { w.About1->trigger(); }},
                      MainCase{"EditGp4Info", "FEditGP4info",
                               [](TFKestrum& w) { w.BEditGP4info->click(); }},
                      MainCase{"Location", "FGP4Location",
                               [](TFKestrum& w) { w.SetGP4EXElocation1->trigger(); }}),
    testsupport::CaseName());

TEST_F(GuardedHandlers, TheLocationDialogsCheckShowsTheErrorBoxWhenItFails) {
    const std::string wrong = MakeFile("GP4.EXE", "too short");
    failing.failOn = BoxWithIcon(QMessageBox::Information);
    Location().show();
    Location().FEGP4EXE->Edit()->setText(ToQt(wrong));
    ExpectOneErrorBox(failing);
    EXPECT_EQ(Location().FEGP4EXE->FileNameUtf8(), wrong);
    Location().hide();
}

TEST_F(GuardedHandlers, AFailingAddInTheEditorShowsTheErrorBoxAndKeepsTheList) {
    InEditor([&](TFEditGP4info& e) {
        failing.failOn = Named("InputBox");
        e.BAdd->click();
        ExpectOneErrorBox(failing);
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(kestrum::GP4InfoList.Items(), std::vector<std::string>{"Name=Monza"});
        e.BCancel->click();
    });
}

// The refusal box of a typed '|' fails to open: the error box comes in its place, from the
// event loop, and the editor, its list and the cell's text go on as before the key.
TEST_F(GuardedHandlers, AFailingRefusalBoxInTheEditorShowsTheErrorBoxAndTheEditGoesOn) {
    InEditor([&](TFEditGP4info& e) {
        e.SGGP4Info->setCurrentCell(0, 1);
        e.SGGP4Info->editItem(e.SGGP4Info->item(0, 1));
        auto* editor = qobject_cast<QLineEdit*>(e.SGGP4Info->ActiveEditor());
        ASSERT_NE(editor, nullptr);
        editor->end(false);
        failing.failOn = BoxWithIcon(QMessageBox::NoIcon);
        QTest::keyClick(editor, Qt::Key_X);
        QTest::keyClick(editor, '|');
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return failing.boxes.size() == 1u && QApplication::activeModalWidget() == &e; }));
        ExpectOneErrorBox(failing);
        EXPECT_EQ(kestrum::GP4InfoList.Items(), std::vector<std::string>{"Name=Monzax"});
        e.BSave->click();
    });
    EXPECT_NE(ReadText(trackPath).find("#GP4INFO|Name|Monzax|#"), std::string::npos);
}

// The grid's questions: a handler that throws answers no, so the key changes nothing, and its
// error box opens only once the key handler has returned.
struct QuestionCase {
    const char* name;
    bool failTextOffered;
};
void PrintTo(const QuestionCase& c, std::ostream* os) {
    *os << c.name
        << (c.failTextOffered ? ": its TextOffered handler fails" : ": its Edited handler fails");
}

class GuardedQuestion : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(GuardedQuestion, AFailingAnswerRefusesTheKeyAndShowsTheErrorBoxAfterIt) {
    const QuestionCase& c = GetParam();
    ScriptedUi ui;
    StringGrid grid(2);
    grid.SetRowCount(1);
    grid.SetCell(0, 0, QStringLiteral("Name"));
    grid.SetCell(1, 0, QStringLiteral("1"));
    grid.SetEditing(true);
    int edits = 0;
    int refusals = 0;
    ConnectGuarded(&grid, &StringGrid::TextOffered, &grid, [&](const QString& text) {
        if (c.failTextOffered && text.contains(QLatin1Char('x')))
            throw std::runtime_error(kFailure);
    });
    ConnectGuarded(&grid, &StringGrid::Edited, &grid, [&](int, int, const QString& text) {
        if (!c.failTextOffered && text.contains(QLatin1Char('x')))
            throw std::runtime_error(kFailure);
        ++edits;
    });
    ConnectGuarded(&grid, &StringGrid::Refused, &grid, [&] { ++refusals; });
    grid.show();
    grid.setCurrentCell(0, 1);
    grid.editItem(grid.item(0, 1));
    auto* editor = qobject_cast<QLineEdit*>(grid.ActiveEditor());
    ASSERT_NE(editor, nullptr);
    editor->end(false);

    QTest::keyClick(editor, Qt::Key_X);
    EXPECT_EQ(editor->text(), QStringLiteral("1"));
    EXPECT_TRUE(ui.boxes.empty()) << "a modal box inside the key handler";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.boxes.size() == 1u; }));
    EXPECT_EQ(ui.boxes[0].text, kFailureShown);
    EXPECT_EQ(ui.boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(QTest::qWaitFor([&] { return refusals == 1; }));

    // The edit goes on.
    editor = qobject_cast<QLineEdit*>(grid.ActiveEditor());
    if (editor == nullptr) {
        grid.editItem(grid.item(0, 1));
        editor = qobject_cast<QLineEdit*>(grid.ActiveEditor());
    }
    ASSERT_NE(editor, nullptr);
    editor->end(false);
    QTest::keyClick(editor, Qt::Key_Y);
    EXPECT_EQ(editor->text(), QStringLiteral("1y"));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, GuardedQuestion,
                         ::testing::Values(QuestionCase{"TextOffered", true},
                                           QuestionCase{"Edited", false}),
                         testsupport::CaseName());

} // namespace
