// The main window: two file-name fields (a track file and a magic text file),
// "Insert data", "Edit GP4info", the backup box, a status line and the menus
// from which the other commands start. It keeps the validity flags that enable
// the commands, and hands every command over to the core.
#pragma once

#include "ui/MagicEditorSeam.h"
#include "ui/MainWindowSeam.h"

#include <QMainWindow>

#include <string>
#include <vector>

class FileDropTarget;
class FileNameEdit;
class QAction;
class QCheckBox;
class QFileDialog;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class TFAbout;
class TFEditGP4info;
class TFEditMagic;
class TFGP4Location;

class TFKestrum : public QMainWindow, public MainWindowSeam, public MagicEditorSeam {
    Q_OBJECT

  public:
    explicit TFKestrum(QWidget* parent = nullptr);
    ~TFKestrum() override;

    // The dialogs, created after this window.
    void SetDialogs(TFAbout* about, TFEditGP4info* editor, TFGP4Location* location);
    void SetMagicEditor(TFEditMagic* editor) { magicEditor_ = editor; }

    QLabel* LTrackFile;
    FileNameEdit* FETrackFile;
    QLabel* LMagicFile;
    FileNameEdit* FEMagicFile;
    QPushButton* BInsert;
    QCheckBox* CBBackup;
    QPushButton* BEditGP4info;
    QPushButton* BEditMagic;
    QStatusBar* StatusBar;
    QFileDialog* SDMagic;
    FileDropTarget* DFT;

    QMenu* File1;
    QAction* Exit1;
    QMenu* Edit1;
    QAction* CreateMagicFilefromGP4EXE1;
    QAction* Savemagicdatafromtrackfile1;
    QAction* Editmagicdata1;
    QAction* N1;
    QAction* SetGP4EXElocation1;
    QAction* About1;

    bool BackupChecked() const override;
    void SetStatusText(const QString& text) override;
    QFileDialog* SaveDialog() const override { return SDMagic; }
    QWidget* Window() override { return this; }
    QString StatusText() const;

    std::string TrackFilePath() const override;
    std::string MagicFilePath() const override;
    bool ExeTableRead() const override { return exeTableRead_; }

    void FormCreate();
    void FormShow();
    void FETrackFileChange();
    void FEMagicFileChange();
    void FETrackFileAfterDialog(const QString& name);
    void FEMagicFileAfterDialog(const QString& name);
    void DFTDrop(const std::vector<std::string>& paths);
    // The program's arguments when they start the windows: a single track file or magic text
    // file (a .md3 opened from the file manager) fills its field, as if dropped; no argument,
    // several, or one of another kind leave the fields empty.
    void TakeCommandLine(const std::vector<std::string>& args);
    void FormKeyDown(int key);
    void BInsertClick();
    void BEditGP4infoClick();
    void BEditMagicClick();
    void Exit1Click();
    void About1Click();
    void SetGP4EXElocation1Click();
    void CreateMagicFilefromGP4EXE1Click();
    void Savemagicdatafromtrackfile1Click();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenu();
    void BuildControls();
    // The shared part of the change and dialog rules: the field's flag from a name, and LastDir
    // following a name that exists.
    static bool TakeName(const std::string& name);
    void UpdateInsert();
    // The magic data editor has something to open: a track file, a magic data file, or GP4.EXE's
    // table.
    void UpdateEditMagic();
    void TableRefresh();
    // The location in the location dialog's field, or empty when it names no existing file.
    void TakeLocationFromDialog();

    TFAbout* about_ = nullptr;
    TFEditGP4info* editor_ = nullptr;
    TFGP4Location* location_ = nullptr;
    TFEditMagic* magicEditor_ = nullptr;
    bool exeTableRead_ = false;
    bool shown_ = false;
};
