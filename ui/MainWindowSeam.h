// What the windows' user interface (QtUi) uses of the main window: its backup
// box, its status line, its save dialog, and the window itself as the parent
// of the boxes it opens. The main window implements it, so that QtUi needs
// nothing else of the main window and the main window may use QtUi.
#pragma once

class QFileDialog;
class QString;
class QWidget;

class MainWindowSeam {
  public:
    virtual ~MainWindowSeam() = default;
    // The "Backup original trackfile?" box is ticked.
    virtual bool BackupChecked() const = 0;
    virtual void SetStatusText(const QString& text) = 0;
    // The save dialog the commands ask through.
    virtual QFileDialog* SaveDialog() const = 0;
    virtual QWidget* Window() = 0;
};
