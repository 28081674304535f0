/*
 * Gives the window tests a scripted user interface and a fixture. WhenActive arms a 5 ms timer,
 * parented to the dialog, that waits until the dialog is the active modal widget and then runs an
 * action once. ScriptedUi::ExecModal therefore sets up the answer first and only then enters
 * QtUi::ExecModal, whose modal loop is what lets the timer fire. Message boxes are recorded and
 * then clicked with a scripted button or dismissed by boxDismissal. Other dialogs take the next
 * queued answer. WindowTest moves the current folder into a scratch folder, points the settings
 * file there and clears the program's globals; Create() or Start() must come before any window is
 * used.
 */
#include "tests/ui/UiTestHarness.h"

#include "core/KestrumVar.h"
#include "core/Settings.h"
#include "core/magic/MagicLayout.h"
#include "ui/FileNameEdit.h"
#include "ui/InputBox.h"
#include "ui/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

// The timer dies with the dialog. waited counts ticks, so 1000 ticks at 5 ms give about five
// seconds before the test fails.
void WhenActive(QDialog& dialog, std::function<void()> action) {
    auto* timer = new QTimer(&dialog);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, &dialog,
                     [&dialog, timer, action = std::move(action), waited = 0]() mutable {
                         // Acting before the dialog's own modal loop runs would click or close a
                         // widget that nothing is yet waiting on.
                         if (QApplication::activeModalWidget() != &dialog) {
                             if (++waited < 1000)
                                 return;
                             ADD_FAILURE() << "never the active modal widget: "
                                           << dialog.objectName().toStdString()
                                           << dialog.windowTitle().toStdString();
                             timer->stop();
                             timer->deleteLater();
                             // Rejecting ends the modal loop, so a dialog that never became active
                             // cannot hang the test.
                             dialog.done(QDialog::Rejected);
                             return;
                         }
                         // The timer is stopped before the action, so the action runs only once.
                         // deleteLater is used because this runs inside the timer's own slot.
                         timer->stop();
                         timer->deleteLater();
                         action();
                     });
    timer->start();
}

void DismissWhenActive(QMessageBox& box, BoxDismissal how) {
    WhenActive(box, [&box, how] {
        switch (how) {
        case BoxDismissal::Click:
            // Click presses whichever button the box marks as its default.
            QTest::mouseClick(box.defaultButton(), Qt::LeftButton);
            break;
        case BoxDismissal::Return:
            QTest::keyClick(&box, Qt::Key_Return);
            break;
        case BoxDismissal::Escape:
            QTest::keyClick(&box, Qt::Key_Escape);
            break;
        }
    });
}

int ScriptedUi::ExecModal(QDialog& dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        // Each box is recorded before it is answered, so it appears in boxes even when its answer
        // fails. windowIcon is stored as the icon's cache key.
        boxes.push_back(
            {box->windowTitle(), box->text(), box->icon(), box->windowIcon().cacheKey()});
        if (!boxAnswers.empty()) {
            const QMessageBox::StandardButton answer = boxAnswers.front();
            boxAnswers.pop_front();
            WhenActive(*box, [box, answer] {
                QAbstractButton* button = box->button(answer);
                // button() gives null when the box has no such standard button. Rejecting still
                // ends its loop.
                if (button == nullptr) {
                    ADD_FAILURE() << "the box has no such button: " << box->text().toStdString();
                    box->done(QDialog::Rejected);
                    return;
                }
                QTest::mouseClick(button, Qt::LeftButton);
            });
        } else {
            DismissWhenActive(*box, boxDismissal);
        }
        return QtUi::ExecModal(dialog);
    }
    if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
        // UiTestMain sets AA_DontUseNativeDialogs for the whole application. This checks that a
        // dialog does not also set the option on itself.
        EXPECT_FALSE(files->testOption(QFileDialog::DontUseNativeDialog))
            << "the program's file dialogs are the platform's own where it has them";
    }
    dialogs.push_back(dialog.objectName());
    // When the answers have run out, answer stays empty and the dialog is only closed.
    std::optional<Answer> answer;
    if (!answers.empty()) {
        answer = std::move(answers.front());
        answers.pop_front();
    }
    WhenActive(dialog, [&dialog, answer = std::move(answer)] {
        if (answer)
            (*answer)(dialog);
        // An answer that returned early, for example on a failed ASSERT, leaves the dialog open;
        // closing it here ends the loop.
        if (dialog.isVisible())
            dialog.close();
    });
    return QtUi::ExecModal(dialog);
}

void ScriptedUi::SetBusy(bool busy) {
    // The base call runs first, so the sample shows the cursor that QtUi itself put up. Only
    // switching busy on adds an entry.
    QtUi::SetBusy(busy);
    if (busy) {
        const QCursor* cursor = QApplication::overrideCursor();
        busyCursorShown.push_back(cursor != nullptr && cursor->shape() == Qt::WaitCursor);
    }
}

std::vector<QString> ScriptedUi::BoxTexts() const {
    std::vector<QString> texts;
    for (const ShownBox& box : boxes)
        texts.push_back(box.text);
    return texts;
}

ScriptedUi::Answer ChooseFile(const std::string& path) {
    return [path](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        // A failed ASSERT returns only from this lambda; ExecModal then closes the dialog.
        ASSERT_NE(files, nullptr) << "not a file dialog: " << dialog.objectName().toStdString();
        files->selectFile(ToQt(path));
        // The dialog leaves the name field alone while it has the focus: the name is typed.
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(ToQt(path));
        static_cast<QDialog*>(files)->accept(); // the dialog's own check runs
    };
}

ScriptedUi::Answer AnswerText(const QString& text) {
    return [text](QDialog& dialog) {
        auto* box = qobject_cast<InputBox*>(&dialog);
        ASSERT_NE(box, nullptr) << "not an input box: " << dialog.objectName().toStdString();
        box->Edit()->setText(text);
        box->OkButton()->click();
    };
}

// This closes the dialog just as running out of answers would, but it uses up an answer slot so
// the later answers stay in line.
ScriptedUi::Answer CancelDialog() {
    return [](QDialog& dialog) { dialog.close(); };
}

ScriptedUi::Answer LocationAnswer(const std::string& path, bool ok) {
    return [path, ok](QDialog& dialog) {
        auto* location = qobject_cast<TFGP4Location*>(&dialog);
        ASSERT_NE(location, nullptr) << "not the location dialog";
        location->FEGP4EXE->Edit()->setText(ToQt(path));
        // OK goes through the dialog's own button handling; the alternative is its close box.
        if (ok)
            location->BOK->click();
        else
            location->close();
    };
}

QString Shown(const std::string& text) {
    return BoxText(text);
}

WindowTest::WindowTest() {
    oldCurrent_ = QDir::currentPath();
    // Relative paths in the program now resolve inside the scratch folder.
    QDir::setCurrent(ToQt(dir.Path()));
    // Never the user's own settings file, nor one beside the test program (where the program
    // keeps it on Windows): the scratch folder's.
    SetSettingsFilePathForTests(SettingsPathInScratch());
    // The program's globals outlive a test. Resetting them keeps one test's track, magic file and
    // GP4info state from leaking into the next.
    kestrum::ProgramDir.clear();
    kestrum::LastDir.clear();
    kestrum::Gp4ExePath.clear();
    kestrum::TrackFileValid = false;
    kestrum::MagicFileValid = false;
    kestrum::TrackTable = TrackTableArray{};
    kestrum::GP4InfoList.Clear();
    kestrum::GP4InfoPos = 0;
}

WindowTest::~WindowTest() {
    // The windows go first, while the scratch settings path and current folder are still in place.
    windows.reset();
    SetSettingsFilePathForTests({});
    QDir::setCurrent(oldCurrent_);
}

std::string WindowTest::SettingsPathInScratch() const {
    // For example, <scratch>/config/torvex4/<kSettingsFileName>.
    return (fs::path(dir.Path()) / "config" / "torvex4" / kSettingsFileName).string();
}

std::string WindowTest::GuardedSettingsPath() const {
    const std::string path = SettingsFilePath();
    // An exception ends the test with this message; the test never goes on to touch the file.
    if (path != SettingsPathInScratch())
        throw std::runtime_error("the test would use the settings file " + path +
                                 " outside its scratch folder");
    return path;
}

void WindowTest::Create() {
    // This is checked before the windows exist, because the main window reads the settings while
    // it is created.
    GuardedSettingsPath();
    windows = std::make_unique<ProgramWindows>(ui);
}

ProgramWindows& WindowTest::Windows() {
    if (!windows)
        throw std::logic_error("the test uses the windows before Create() or Start()");
    return *windows;
}

void WindowTest::Start() {
    Create();
    Main().show();
}

void WindowTest::WriteSettings(const std::string& gp4exe, const std::string& lastdir) {
    const std::string path = GuardedSettingsPath();
    // A fresh scratch folder has no config/torvex4 folders yet.
    fs::create_directories(fs::path(path).parent_path());
    // An INI-style [config] section with CR LF line ends, holding the keys GP4exe and lastdir.
    WriteText(path, "[config]\r\nGP4exe=" + gp4exe + "\r\nlastdir=" + lastdir + "\r\n");
}

std::string WindowTest::SettingsText() const {
    return ReadText(GuardedSettingsPath());
}

std::string WindowTest::MakeFile(const std::string& name, const std::string& bytes) {
    // dir / name writes the path with the platform's separators.
    const std::string path = dir / name;
    WriteText(path, bytes);
    return path;
}
