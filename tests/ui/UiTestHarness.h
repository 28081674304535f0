// What the window tests share: a user interface that answers every modal
// dialog from a script (message boxes are recorded and confirmed), and a
// fixture that starts the program's windows on a scratch folder with its own
// settings file.
#pragma once

#include "tests/support/TestSupport.h"
#include "ui/ProgramWindows.h"
#include "ui/QtUi.h"

#include <QMessageBox>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class QDialog;

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    qint64 windowIcon; // the cache key of the box's window icon
};

// How a message box is dismissed: a click on its button, Return or Escape.
enum class BoxDismissal { Click, Return, Escape };

// Runs action once dialog is the application's active modal widget, from its
// own event loop; a dialog that never becomes active within a few seconds is a
// test failure and is closed.
void WhenActive(QDialog& dialog, std::function<void()> action);

// Once box is the application's active modal widget, dismisses it as a user
// would, from its own event loop; a box that never becomes active within a
// few seconds is a test failure and is closed.
void DismissWhenActive(QMessageBox& box, BoxDismissal how);

class ScriptedUi : public QtUi {
  public:
    using Answer = std::function<void(QDialog&)>;

    // Every dialog runs modally, answered from its own event loop once it is
    // the active modal widget. Message boxes: recorded, then dismissed
    // (boxDismissal). Other dialogs: handed to the next answer, then closed by
    // their close box if still open.
    int ExecModal(QDialog& dialog) override;
    void SetBusy(bool busy) override;

    // Answers for the dialogs other than message boxes, in order; once they
    // run out, a dialog is closed by its close box at once.
    std::deque<Answer> answers;
    std::vector<ShownBox> boxes;
    BoxDismissal boxDismissal = BoxDismissal::Click;
    // Buttons that answer the next message boxes, in order, clicked once the box is active;
    // once they run out, boxes are dismissed by boxDismissal.
    std::deque<QMessageBox::StandardButton> boxAnswers;
    // The object names of the other dialogs run, in order.
    std::vector<QString> dialogs;
    // Whether the busy cursor was on screen while busy.
    std::vector<bool> busyCursorShown;

    std::vector<QString> BoxTexts() const;
};

// Answers.
ScriptedUi::Answer ChooseFile(const std::string& path);
ScriptedUi::Answer AnswerText(const QString& text);
ScriptedUi::Answer CancelDialog();
// Sets the location dialog's field, then presses OK (ok) or its close box.
ScriptedUi::Answer LocationAnswer(const std::string& path, bool ok);

// The box text the program shows for one of its texts (CR LF shown as LF).
QString Shown(const std::string& text);

class WindowTest : public ::testing::Test {
  protected:
    WindowTest();
    ~WindowTest() override;

    // Creates the four windows (the main window's creation reads the settings).
    void Create();
    // Creates them and shows the main window (its first showing).
    void Start();
    // The settings file the tests use, in the scratch folder; the one SettingsFilePath()
    // gives, or an exception that ends the test.
    std::string SettingsPathInScratch() const;
    std::string GuardedSettingsPath() const;
    // Writes the settings file the next start reads.
    void WriteSettings(const std::string& gp4exe, const std::string& lastdir);
    std::string SettingsText() const;

    TFKestrum& Main() { return Windows().FKestrum; }
    TFEditGP4info& Editor() { return Windows().FEditGP4info; }
    TFGP4Location& Location() { return Windows().FGP4Location; }

    // A file with the given bytes in the scratch folder; gives its path.
    std::string MakeFile(const std::string& name, const std::string& bytes = "x");

    TempDir dir;
    ScriptedUi ui;
    std::unique_ptr<ProgramWindows> windows;

  private:
    ProgramWindows& Windows();

    QString oldCurrent_;
};
