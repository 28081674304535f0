/*
 * The main window: a track file field and a magic data file field whose validity is kept in the
 * kestrum flags, which in turn enable the buttons and menu items. Files reach the fields by
 * typing, by their file dialogs, by drag and drop or by a single command line argument; drops and
 * the argument are sorted by extension. Construction builds the menu and controls and then runs
 * FormCreate, which loads the settings and picks the starting folder. The first show centres the
 * window, asks for GP4.EXE's location when none is known and reads its track table, which enables
 * creating a magic file from it. Closing saves the settings.
 */
#include "ui/KestrumMain.h"

#include "core/Gp4Exe.h"
#include "core/InsertMagicData.h"
#include "core/KestrumVar.h"
#include "core/MagicExtract.h"
#include "core/Settings.h"
#include "core/base/Format.h"
#include "core/base/Messages.h"
#include "core/base/PathRules.h"
#include "core/file/FileIO.h"
#include "core/file/Session.h"
#include "core/track/TrackFile.h"
#include "ui/DpiScale.h"
#include "ui/FileDropTarget.h"
#include "ui/FileNameEdit.h"
#include "ui/KestrumAbout.h"
#include "ui/KestrumGP4Info.h"
#include "ui/KestrumMagicEditor.h"
#include "ui/KestrumSetGP4Location.h"
#include "ui/ProgramIcon.h"
#include "ui/QtUi.h"
#include "ui/UiGuard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>

namespace {

// The client area's width at 96 dots per inch: room for the three buttons beside the backup box.
constexpr int kClientWidth = 566;

// The extension is compared upper-cased, so "a.dat" and "A.DAT" both count as track files.
bool IsTrackName(const std::string& path) {
    return paths::UpperAscii(paths::ExtractFileExt(path)) == ".DAT";
}

// The format the program writes and its open dialog lists (".md3"), the older ".md2", and the
// ".md" that the command line takes.
bool IsMagicName(const std::string& path) {
    const std::string ext = paths::UpperAscii(paths::ExtractFileExt(path));
    return ext == ".MD3" || ext == ".MD2" || ext == ".MD";
}

// Where a first start begins: see FirstStartFolder.
std::string FirstStartFolderHere(const std::string& programDir) {
    // A copy counts as portable when the settings file already sits in the program's folder.
    FirstStartFacts facts;
    facts.portable = fileio::FileExists(programDir + kSettingsFileName);
#ifdef _WIN32
    // Windows' folder permissions are access lists, which Qt does not read by default: a
    // probe file tells. A settings file that cannot be written is not a portable copy's.
    facts.programDirWritable = fileio::CanCreateFilesIn(programDir);
    // On Windows, portable also needs the folder to take new files and the settings file to be
    // writable; otherwise the copy is treated as installed.
    facts.portable = facts.portable && facts.programDirWritable &&
                     fileio::CanWriteFile(programDir + kSettingsFileName);
    facts.documentsDir = fileio::UserDocumentsFolder();
#else
    // Outside Windows the folder's writability comes from Qt's permission bits.
    facts.posix = true;
    facts.programDirWritable = QFileInfo(ToQt(programDir)).isWritable();
#endif
    // The home folder is read from HOME on every platform and passed on with the other facts.
    facts.homeDir = FromQt(qEnvironmentVariable("HOME"));
    return FirstStartFolder(programDir, facts);
}

} // namespace

// The order matters: FormCreate registers DFT and uses the file fields and menu items, so the
// menu, the controls and the drop target must exist first.
TFKestrum::TFKestrum(QWidget* parent) : QMainWindow(parent) {
    // The program's icon is the icon of every window it opens, from this first one on.
    QApplication::setWindowIcon(ProgramIcon());
    setObjectName(QStringLiteral("FKestrum"));
    setWindowTitle(ToQt(msg::kMainCaption));
    // With no maximize button and the fixed size set in BuildControls, the window cannot be
    // resized.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    BuildMenu();
    BuildControls();
    DFT = new FileDropTarget(this);
    DFT->setObjectName(QStringLiteral("DFT"));
    // Dropped files go through DFTDrop, the same path as the command line.
    ConnectGuarded(DFT, &FileDropTarget::Dropped, this,
                   [this](const std::vector<std::string>& paths) { DFTDrop(paths); });
    // Key preview: the window sees every key before the control that has the focus.
    qApp->installEventFilter(this);
    FormCreate();
}

TFKestrum::~TFKestrum() {
    // The application-wide filter is removed, so later key presses are no longer passed to this
    // window once it is destroyed.
    qApp->removeEventFilter(this);
}

// FormShow does nothing while location_ is null, so the dialogs are set before the window is first
// shown; About and Edit GP4info do nothing when theirs are null.
void TFKestrum::SetDialogs(TFAbout* about, TFEditGP4info* editor, TFGP4Location* location) {
    about_ = about;
    editor_ = editor;
    location_ = location;
}

void TFKestrum::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    File1 = bar->addMenu(ToQt(msg::kMenuFile));
    File1->setObjectName(QStringLiteral("File1"));
    Exit1 = File1->addAction(ToQt(msg::kMenuExit));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    Edit1 = bar->addMenu(ToQt(msg::kMenuEdit));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    CreateMagicFilefromGP4EXE1 = Edit1->addAction(ToQt(msg::kMenuCreateMagic));
    CreateMagicFilefromGP4EXE1->setObjectName(QStringLiteral("CreateMagicFilefromGP4EXE1"));
    Savemagicdatafromtrackfile1 = Edit1->addAction(ToQt(msg::kMenuGetMagic));
    Savemagicdatafromtrackfile1->setObjectName(QStringLiteral("Savemagicdatafromtrackfile1"));
    Editmagicdata1 = Edit1->addAction(ToQt(msg::kMenuEditMagic));
    Editmagicdata1->setObjectName(QStringLiteral("Editmagicdata1"));
    // Editing stays off until UpdateEditMagic finds a valid file or a read track table.
    Editmagicdata1->setEnabled(false);
    N1 = Edit1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    SetGP4EXElocation1 = Edit1->addAction(ToQt(msg::kMenuSetLocation));
    SetGP4EXElocation1->setObjectName(QStringLiteral("SetGP4EXElocation1"));
    // The bar item is itself the command.
    About1 = bar->addAction(ToQt(msg::kMenuAbout));
    About1->setObjectName(QStringLiteral("About1"));
    // Creating a magic file stays off until TableRefresh reads GP4.EXE's track table.
    CreateMagicFilefromGP4EXE1->setEnabled(false);

    ConnectGuarded(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    ConnectGuarded(CreateMagicFilefromGP4EXE1, &QAction::triggered, this,
                   [this] { CreateMagicFilefromGP4EXE1Click(); });
    ConnectGuarded(Savemagicdatafromtrackfile1, &QAction::triggered, this,
                   [this] { Savemagicdatafromtrackfile1Click(); });
    // The menu item and the BEditMagic button run the same command and are enabled together.
    ConnectGuarded(Editmagicdata1, &QAction::triggered, this, [this] { BEditMagicClick(); });
    ConnectGuarded(SetGP4EXElocation1, &QAction::triggered, this,
                   [this] { SetGP4EXElocation1Click(); });
    ConnectGuarded(About1, &QAction::triggered, this, [this] { About1Click(); });
}

void TFKestrum::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client);

    LTrackFile = new QLabel(ToQt(msg::kTrackFileLabel), client);
    LTrackFile->setObjectName(QStringLiteral("LTrackFile"));
    FETrackFile = new FileNameEdit(client);
    FETrackFile->setObjectName(QStringLiteral("FETrackFile"));
    FETrackFile->SetFilter(ToQt(msg::kTrackFilter));
    LMagicFile = new QLabel(ToQt(msg::kMagicFileLabel), client);
    LMagicFile->setObjectName(QStringLiteral("LMagicFile"));
    FEMagicFile = new FileNameEdit(client);
    FEMagicFile->setObjectName(QStringLiteral("FEMagicFile"));
    FEMagicFile->SetFilter(ToQt(msg::kMagicFilter));
    BInsert = new QPushButton(ToQt(msg::kInsertButton), client);
    BInsert->setObjectName(QStringLiteral("BInsert"));
    CBBackup = new QCheckBox(ToQt(msg::kBackupBox), client);
    CBBackup->setObjectName(QStringLiteral("CBBackup"));
    BEditGP4info = new QPushButton(ToQt(msg::kEditGP4info), client);
    BEditGP4info->setObjectName(QStringLiteral("BEditGP4info"));
    BEditMagic = new QPushButton(ToQt(msg::kEditMagicButton), client);
    BEditMagic->setObjectName(QStringLiteral("BEditMagic"));
    StatusBar = new QStatusBar(client);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    SDMagic = new QFileDialog(this);
    SDMagic->setObjectName(QStringLiteral("SDMagic"));
    ConfigureSaveDialog(*SDMagic, ToQt(msg::kSaveMagicTitle), ToQt(msg::kSaveMagicFilter),
                        ToQt(msg::kSaveMagicDefaultExt));

    // The labels and the check box are as wide as the room up to the next control, so that
    // their captions fit in the desktop's font; positions stay where they are.
    PlaceAt(LTrackFile, 8, 8, 86, 21);
    PlaceAt(FETrackFile, 96, 8, 465, 21);
    PlaceAt(LMagicFile, 8, 40, 86, 21);
    PlaceAt(FEMagicFile, 96, 40, 465, 21);
    PlaceAt(BInsert, 460, 76, 100, 21);
    PlaceAt(CBBackup, 8, 80, 232, 17);
    PlaceAt(BEditGP4info, 244, 76, 100, 21);
    PlaceAt(BEditMagic, 352, 76, 100, 21);
    // The status bar lies at the client's foot, under the buttons, across its full width.
    PlaceAt(StatusBar, 0, 105, 566, 19);
    LTrackFile->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LMagicFile->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The client is fixed at its size scaled from 96 dots per inch, and the window adds the menu
    // bar's height, so the window's size follows the desktop's scaling.
    client->setFixedSize(Scaled(kClientWidth), Scaled(124));
    FitFontToCaptions(this, {LTrackFile, LMagicFile, BInsert, CBBackup, BEditGP4info, BEditMagic});
    setFixedSize(Scaled(kClientWidth), menuBar()->sizeHint().height() + Scaled(124));

    // All three buttons start disabled; the file fields' changes enable them.
    for (QPushButton* button : {BInsert, BEditGP4info, BEditMagic}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setEnabled(false);
    }
    StatusBar->setFocusPolicy(Qt::NoFocus);
    setTabOrder(FETrackFile, FEMagicFile);
    setTabOrder(FEMagicFile, BInsert);
    setTabOrder(BInsert, CBBackup);
    setTabOrder(CBBackup, BEditGP4info);
    setTabOrder(BEditGP4info, BEditMagic);

    // Changed fires as the field's name changes; AfterDialog passes the name chosen in the field's
    // file dialog.
    ConnectGuarded(FETrackFile, &FileNameEdit::Changed, this, [this] { FETrackFileChange(); });
    ConnectGuarded(FEMagicFile, &FileNameEdit::Changed, this, [this] { FEMagicFileChange(); });
    ConnectGuarded(FETrackFile, &FileNameEdit::AfterDialog, this,
                   [this](const QString& name) { FETrackFileAfterDialog(name); });
    ConnectGuarded(FEMagicFile, &FileNameEdit::AfterDialog, this,
                   [this](const QString& name) { FEMagicFileAfterDialog(name); });
    ConnectGuarded(BInsert, &QPushButton::clicked, this, [this] { BInsertClick(); });
    ConnectGuarded(BEditGP4info, &QPushButton::clicked, this, [this] { BEditGP4infoClick(); });
    ConnectGuarded(BEditMagic, &QPushButton::clicked, this, [this] { BEditMagicClick(); });
}

bool TFKestrum::BackupChecked() const {
    return CBBackup->isChecked();
}

void TFKestrum::SetStatusText(const QString& text) {
    // An empty text clears the message rather than showing an empty one.
    if (text.isEmpty())
        StatusBar->clearMessage();
    else
        StatusBar->showMessage(text);
}

QString TFKestrum::StatusText() const {
    return StatusBar->currentMessage();
}

std::string TFKestrum::TrackFilePath() const {
    // Callers get a path only while the field holds an existing file; otherwise the result is
    // empty.
    return kestrum::TrackFileValid ? FETrackFile->FileNameUtf8() : std::string();
}

std::string TFKestrum::MagicFilePath() const {
    return kestrum::MagicFileValid ? FEMagicFile->FileNameUtf8() : std::string();
}

void TFKestrum::FormCreate() {
    DFT->Register();
    // Both flags start false, before any name has been checked.
    kestrum::TrackFileValid = false;
    kestrum::MagicFileValid = false;
    kestrum::ProgramDir = ProgramDirFromExecutable();
    // Settings are loaded inside Guarded, as at closing, so that a failure does not stop
    // construction.
    Guarded([] { LoadSettings(); });
    if (!kestrum::LastDir.empty()) {
        FETrackFile->SetInitialDir(ToQt(kestrum::LastDir));
        FEMagicFile->SetInitialDir(ToQt(kestrum::LastDir));
    } else {
        // An installed program's folder is no place for the user's files: a first start there
        // begins in the home folder.
        const std::string first = FirstStartFolderHere(kestrum::ProgramDir);
        FETrackFile->SetInitialDir(ToQt(first));
        FEMagicFile->SetInitialDir(ToQt(first));
        // The folder chosen at a first start is kept as LastDir, so it is saved with the settings.
        kestrum::LastDir = first;
    }
    // Folded in both branches, so LastDir always has the file system's case handling.
    kestrum::LastDir = paths::FoldCaseForFileSystem(kestrum::LastDir);
    Savemagicdatafromtrackfile1->setEnabled(false);
}

void TFKestrum::showEvent(QShowEvent* event) {
    // Only the first show the program itself causes runs the setup; later shows, such as the
    // window system's own, just pass through.
    if (!shown_ && !event->spontaneous()) {
        shown_ = true;
        CenterOnScreen(this);
        FormShow();
        FETrackFile->setFocus();
    }
    QMainWindow::showEvent(event);
}

void TFKestrum::TakeLocationFromDialog() {
    kestrum::Gp4ExePath = location_->FEGP4EXE->FileNameUtf8();
    // A path to a missing file is cleared, so an empty Gp4ExePath means no usable GP4.EXE.
    if (!fileio::FileExists(kestrum::Gp4ExePath))
        kestrum::Gp4ExePath.clear();
}

void TFKestrum::FormShow() {
    if (location_ == nullptr)
        return;
    // A known path only prefills the location dialog; with none, the dialog is shown once, and a
    // warning follows if it still gives no existing file.
    if (!kestrum::Gp4ExePath.empty()) {
        location_->FEGP4EXE->SetInitialDir(ToQt(paths::ExtractFilePath(kestrum::Gp4ExePath)));
        location_->FEGP4EXE->SetFileName(ToQt(kestrum::Gp4ExePath));
    } else {
        QtUi::Current().ExecModal(*location_);
        TakeLocationFromDialog();
    }
    if (kestrum::Gp4ExePath.empty())
        Ui().ShowMessage(MessageType::Warning, msg::kGp4ExeNotSet);
    // The table is read on every first show, with or without a location.
    TableRefresh();
}

void TFKestrum::TableRefresh() {
    bool read = false;
    if (fileio::FileExists(kestrum::Gp4ExePath)) {
        try {
            // A throw while reading is shown to the user and counts as not read, leaving creation
            // from GP4.EXE disabled.
            read = ReadExeTrackTable(kestrum::Gp4ExePath);
        } catch (const std::exception& e) {
            read = false;
            Ui().ShowError(e);
        }
    }
    // Kept so that the magic editor can be enabled by GP4.EXE alone, with neither file field
    // valid.
    exeTableRead_ = read;
    CreateMagicFilefromGP4EXE1->setEnabled(read);
    UpdateEditMagic();
}

void TFKestrum::SetGP4EXElocation1Click() {
    // Only an accepted dialog changes the path, but the table is read again either way.
    if (QtUi::Current().ExecModal(*location_) == QDialog::Accepted)
        TakeLocationFromDialog();
    TableRefresh();
}

bool TFKestrum::TakeName(const std::string& name) {
    // The result is the field's validity; only an existing file moves LastDir to its folder.
    const bool exists = fileio::FileExists(name);
    if (exists)
        kestrum::LastDir = paths::ExtractFilePath(name);
    return exists;
}

void TFKestrum::UpdateInsert() {
    // Inserting needs both files valid.
    BInsert->setEnabled(kestrum::TrackFileValid && kestrum::MagicFileValid);
    UpdateEditMagic();
}

void TFKestrum::UpdateEditMagic() {
    // Editing needs any one source: a valid track file, a valid magic file or a read track table.
    const bool something = kestrum::TrackFileValid || kestrum::MagicFileValid || exeTableRead_;
    BEditMagic->setEnabled(something);
    Editmagicdata1->setEnabled(something);
}

void TFKestrum::FETrackFileChange() {
    kestrum::TrackFileValid = TakeName(FETrackFile->FileNameUtf8());
    UpdateInsert();
    // A valid track file also enables editing its GP4 info and extracting its magic data.
    BEditGP4info->setEnabled(kestrum::TrackFileValid);
    Savemagicdatafromtrackfile1->setEnabled(kestrum::TrackFileValid);
}

void TFKestrum::FEMagicFileChange() {
    kestrum::MagicFileValid = TakeName(FEMagicFile->FileNameUtf8());
    UpdateInsert();
}

void TFKestrum::FETrackFileAfterDialog(const QString& name) {
    kestrum::TrackFileValid = TakeName(FromQt(name));
    UpdateInsert();
}

void TFKestrum::FEMagicFileAfterDialog(const QString& name) {
    kestrum::MagicFileValid = TakeName(FromQt(name));
    UpdateInsert();
}

void TFKestrum::DFTDrop(const std::vector<std::string>& paths) {
    // The first track name fills the track field and the first magic name the magic field; later
    // matches and other files are ignored. Dropping "a.md3", "b.dat" and "c.dat" fills the magic
    // field with a.md3 and the track field with b.dat.
    bool trackFilled = false;
    bool magicFilled = false;
    for (const std::string& path : paths) {
        if (!trackFilled && IsTrackName(path)) {
            FETrackFile->SetFileName(ToQt(path));
            trackFilled = true;
        }
        if (!magicFilled && IsMagicName(path)) {
            FEMagicFile->SetFileName(ToQt(path));
            magicFilled = true;
        }
    }
}

void TFKestrum::TakeCommandLine(const std::vector<std::string>& args) {
    // Only a single argument is taken, sorted as a drop; none or several are ignored.
    if (args.size() == 1)
        DFTDrop(args);
}

void TFKestrum::FormKeyDown(int key) {
    if (key != Qt::Key_F12)
        return;
    // F12 empties both fields.
    FETrackFile->SetFileName(QString());
    FEMagicFile->SetFileName(QString());
}

bool TFKestrum::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees key presses for every widget in the application; only those aimed at a
    // widget inside this window are considered.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F12) {
            Guarded([this, key] { FormKeyDown(key); });
            // Taken here, so that it is not handled again on its way up to the window.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFKestrum::BInsertClick() {
    // The status line tells only of the insertion just made: "Done." or nothing.
    SetStatusText(QString());
    // The names come straight from the fields; the button is enabled only while both files are
    // valid.
    InsertMagicData(FEMagicFile->FileNameUtf8(), FETrackFile->FileNameUtf8());
}

void TFKestrum::BEditGP4infoClick() {
    if (editor_ != nullptr)
        QtUi::Current().ExecModal(*editor_);
}

void TFKestrum::BEditMagicClick() {
    // The editor asks itself which record to open and runs modally.
    if (magicEditor_ != nullptr)
        magicEditor_->Start();
}

void TFKestrum::Exit1Click() {
    close();
}

void TFKestrum::About1Click() {
    if (about_ != nullptr)
        QtUi::Current().ExecModal(*about_);
}

void TFKestrum::CreateMagicFilefromGP4EXE1Click() {
    // The file goes into the current folder, which the user does not see: the status line
    // names it in full. After a refusal or an error it says nothing.
    SetStatusText(QString());
    // An empty name means the user refused or the file was not written; AskTrackNumberThroughUi is
    // handed over to ask which track to take.
    const std::string written =
        CreateMagicFileFromExe(kestrum::Gp4ExePath, AskTrackNumberThroughUi);
    if (written.empty())
        return;
    // The written name is resolved against the current folder and shown with the platform's
    // separators.
    const QString full = QDir::toNativeSeparators(QDir::current().absoluteFilePath(ToQt(written)));
    SetStatusText(ToQt(Format(msg::kMagicFileCreated, FromQt(full).c_str())));
}

void TFKestrum::Savemagicdatafromtrackfile1Click() {
    // The track field's name and AskMagicTextOutput are handed to ExtractMagicData.
    ExtractMagicData(FETrackFile->FileNameUtf8(), AskMagicTextOutput);
}

void TFKestrum::closeEvent(QCloseEvent* event) {
    // A failure to save is reported; the window closes all the same.
    Guarded([] { SaveSettings(); });
    // The close is accepted whatever the save's outcome.
    event->accept();
    QMainWindow::closeEvent(event);
}
