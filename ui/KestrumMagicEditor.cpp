/*
 * A resizable editor for a magic record: a filtered table of numbered values with their reference
 * values, and a table of bump pairs, both reading one EditableMagicRecord through Qt models. Open
 * replaces the record and its three models together. Each command changes the record first, then
 * tells the models which lines or rows changed, then calls UpdateState to refresh the title mark,
 * undo, redo and the buttons. Start picks a source through the host and TFMagicSource, loads it
 * and runs the window modally; edits leave only as a magic text file or by insertion into the
 * host's track file. Closing with unsaved changes asks to save, discard or stay.
 */
#include "ui/KestrumMagicEditor.h"
#include "ui/GridButton.h"

#include "core/InsertMagicData.h"
#include "core/KestrumVar.h"
#include "core/MagicExtract.h"
#include "core/MagicSource.h"
#include "core/MagicTextFile.h"
#include "core/UserInterface.h"
#include "core/base/Format.h"
#include "core/base/Messages.h"
#include "core/base/PathRules.h"
#include "core/file/FileIO.h"
#include "core/magic/EditableMagicRecord.h"
#include "core/magic/MagicLayout.h"
#include "ui/MagicBumpsModel.h"
#include "ui/MagicEditorSeam.h"
#include "ui/MagicValuesModel.h"
#include "ui/MessageBoxes.h"
#include "ui/QtUi.h"
#include "ui/UiGuard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

QAction* MakeAction(QMenu* menu, const char* caption, const char* name) {
    // The menu owns the new action; the object name lets it be found by name.
    QAction* action = menu->addAction(ToQt(caption));
    action->setObjectName(ToQt(name));
    return action;
}

// A table edited as a spreadsheet: typing starts an edit of the current cell, Enter or Tab
// commits it, Escape cancels it.
QTableView* MakeTable(const char* name, QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setObjectName(ToQt(name));
    // Any printable key starts an edit, as do a double click and the platform's edit key.
    table->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setTabKeyNavigation(true);
    table->setWordWrap(false);
    // Rows of one height, so that a table of thousands of rows lays out at once.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One font line plus 6 pixels per row.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

std::string NameOfFile(const std::string& path) {
    const std::string name = paths::ExtractFileName(path);
    // A path with no file-name part is shown whole.
    return name.empty() ? path : name;
}

} // namespace

TFEditMagic::TFEditMagic(QWidget* parent)
    : QDialog(parent), record_(std::make_unique<EditableMagicRecord>()) {
    setObjectName(QStringLiteral("FEditMagic"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    BuildMenu();
    BuildControls();
    // Fills both tables from an empty LoadedMagic, so the views have models before any source is
    // loaded.
    Open({});
}

TFEditMagic::~TFEditMagic() = default;

void TFEditMagic::BuildMenu() {
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    File1 = MainMenu->addMenu(ToQt(msg::kMenuFile));
    File1->setObjectName(QStringLiteral("File1"));
    Saveasmagictext1 = MakeAction(File1, msg::kMagicEditorSaveAsText, "Saveasmagictext1");
    Insertintotrack1 = MakeAction(File1, msg::kMagicEditorInsertIntoTrack, "Insertintotrack1");
    File1->addSeparator();
    Close1 = MakeAction(File1, msg::kMagicEditorClose, "Close1");
    Edit1 = MainMenu->addMenu(ToQt(msg::kMenuEdit));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Undo1 = MakeAction(Edit1, msg::kMagicEditorUndo, "Undo1");
    Redo1 = MakeAction(Edit1, msg::kMagicEditorRedo, "Redo1");
    Edit1->addSeparator();
    Copy1 = MakeAction(Edit1, msg::kMagicEditorCopy, "Copy1");
    Paste1 = MakeAction(Edit1, msg::kMagicEditorPaste, "Paste1");
    Edit1->addSeparator();
    Resettoreference1 = MakeAction(Edit1, msg::kMagicEditorResetToReference, "Resettoreference1");

    Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Redo answers to both Ctrl+Shift+Z and Ctrl+Y.
    Redo1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    Copy1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // The window's own keys, whichever of its controls has the focus (a cell being edited and the
    // filter box keep theirs).
    addActions({Saveasmagictext1, Insertintotrack1, Undo1, Redo1, Copy1, Paste1});

    ConnectGuarded(Saveasmagictext1, &QAction::triggered, this, [this] { SaveAsTextClick(); });
    ConnectGuarded(Insertintotrack1, &QAction::triggered, this, [this] { InsertIntoTrackClick(); });
    // For a dialog, close() ends in reject(), which asks about unsaved changes.
    ConnectGuarded(Close1, &QAction::triggered, this, [this] { close(); });
    ConnectGuarded(Undo1, &QAction::triggered, this, [this] { UndoClick(); });
    ConnectGuarded(Redo1, &QAction::triggered, this, [this] { RedoClick(); });
    ConnectGuarded(Copy1, &QAction::triggered, this, [this] { CopyClick(); });
    ConnectGuarded(Paste1, &QAction::triggered, this, [this] { PasteClick(); });
    ConnectGuarded(Resettoreference1, &QAction::triggered, this,
                   [this] { ResetToReferenceClick(); });
}

void TFEditMagic::BuildControls() {
    LFilter = new QLabel(ToQt(msg::kMagicEditorFilterLabel), this);
    LFilter->setObjectName(QStringLiteral("LFilter"));
    EFilter = new QLineEdit(this);
    EFilter->setObjectName(QStringLiteral("EFilter"));
    EFilter->setPlaceholderText(ToQt(msg::kMagicEditorFilterHint));
    EFilter->setClearButtonEnabled(true);
    LFilter->setBuddy(EFilter);
    CBOnlyChanged = new QCheckBox(ToQt(msg::kMagicEditorOnlyChanged), this);
    CBOnlyChanged->setObjectName(QStringLiteral("CBOnlyChanged"));
    LReference = new QLabel(this);
    LReference->setObjectName(QStringLiteral("LReference"));
    BSetReference = MakeGridButton(msg::kMagicEditorSetReference, "BSetReference", this);

    TVValues = MakeTable("TVValues", this);
    TVValues->verticalHeader()->hide();
    BResetToReference =
        MakeGridButton(msg::kMagicEditorResetToReference, "BResetToReference", this);

    LBumps = new QLabel(ToQt(msg::kMagicEditorBumpsLabel), this);
    LBumps->setObjectName(QStringLiteral("LBumps"));
    TVBumps = MakeTable("TVBumps", this);
    // The window filters the bump table's keys so that Copy and Paste act on whole pairs.
    TVBumps->installEventFilter(this);
    BAdd = MakeGridButton(msg::kAddButton, "BAdd", this);
    BInsert = MakeGridButton(msg::kMagicEditorInsertPair, "BInsert", this);
    BDelete = MakeGridButton(msg::kDeleteButton, "BDelete", this);

    BSaveAsText = MakeGridButton(msg::kMagicEditorSaveAsText, "BSaveAsText", this);
    BInsertIntoTrack = MakeGridButton(msg::kMagicEditorInsertIntoTrack, "BInsertIntoTrack", this);
    BClose = MakeGridButton(msg::kMagicEditorClose, "BClose", this);
    LStatus = new QLabel(this);
    LStatus->setObjectName(QStringLiteral("LStatus"));

    // The filter above the values, the reference below them; the bump table beside them.
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(LFilter);
    filterRow->addWidget(EFilter, 1);
    filterRow->addWidget(CBOnlyChanged);

    auto* valuesButtons = new QHBoxLayout;
    valuesButtons->addWidget(BResetToReference);
    valuesButtons->addStretch();
    valuesButtons->addWidget(LReference);
    valuesButtons->addWidget(BSetReference);

    auto* valuesPane = new QWidget(this);
    auto* valuesLayout = new QVBoxLayout(valuesPane);
    valuesLayout->setContentsMargins(0, 0, 0, 0);
    valuesLayout->addLayout(filterRow);
    valuesLayout->addWidget(TVValues, 1);
    valuesLayout->addLayout(valuesButtons);

    auto* bumpButtons = new QHBoxLayout;
    bumpButtons->addWidget(BAdd);
    bumpButtons->addWidget(BInsert);
    bumpButtons->addWidget(BDelete);
    bumpButtons->addStretch();

    auto* bumpsPane = new QWidget(this);
    auto* bumpsLayout = new QVBoxLayout(bumpsPane);
    bumpsLayout->setContentsMargins(0, 0, 0, 0);
    bumpsLayout->addWidget(LBumps);
    bumpsLayout->addWidget(TVBumps, 1);
    bumpsLayout->addLayout(bumpButtons);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter"));
    splitter->addWidget(valuesPane);
    splitter->addWidget(bumpsPane);
    // The values pane gets three parts of spare width to the bumps' one; neither pane can be
    // collapsed.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(LStatus, 1);
    commandRow->addWidget(BSaveAsText);
    commandRow->addWidget(BInsertIntoTrack);
    commandRow->addWidget(BClose);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu);
    layout->addWidget(splitter, 1);
    layout->addLayout(commandRow);
    // The starting size is in pixels and not scaled.
    resize(980, 620);

    ConnectGuarded(EFilter, &QLineEdit::textChanged, this,
                   [this](const QString& text) { valuesFilter_->SetText(text); });
    ConnectGuarded(CBOnlyChanged, &QCheckBox::toggled, this,
                   [this](bool on) { valuesFilter_->SetOnlyChanged(on); });
    ConnectGuarded(BSetReference, &QPushButton::clicked, this, [this] { SetReferenceClick(); });
    ConnectGuarded(BResetToReference, &QPushButton::clicked, this,
                   [this] { ResetToReferenceClick(); });
    ConnectGuarded(BAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    ConnectGuarded(BInsert, &QPushButton::clicked, this, [this] { InsertClick(); });
    ConnectGuarded(BDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    ConnectGuarded(BSaveAsText, &QPushButton::clicked, this, [this] { SaveAsTextClick(); });
    ConnectGuarded(BInsertIntoTrack, &QPushButton::clicked, this,
                   [this] { InsertIntoTrackClick(); });
    ConnectGuarded(BClose, &QPushButton::clicked, this, [this] { close(); });
}

void TFEditMagic::Open(LoadedMagic loaded) {
    source_ = std::move(loaded);
    // The reference label names the opened source again.
    referenceName_ = msg::kMagicSourceOpened;
    // The new record and models are built before the views switch to them, so no view ever shows a
    // model whose record is gone.
    auto record = std::make_unique<EditableMagicRecord>(source_.record);
    auto* values = new MagicValuesModel(*record, this);
    auto* filter = new MagicValuesFilter(*values, this);
    auto* bumps = new MagicBumpsModel(*record, this);
    // The new filter takes over the current filter text and check box, so they survive a reopen.
    filter->SetText(EFilter->text());
    filter->SetOnlyChanged(CBOnlyChanged->isChecked());
    // setModel gives each view a new selection model but does not delete the old one, so the old
    // ones are taken here and deleted below.
    QItemSelectionModel* oldValuesSelection = TVValues->selectionModel();
    QItemSelectionModel* oldBumpsSelection = TVBumps->selectionModel();
    TVValues->setModel(filter);
    TVBumps->setModel(bumps);
    // The old models go only now that no view shows them, then the record they read.
    delete oldValuesSelection;
    delete oldBumpsSelection;
    delete valuesFilter_;
    delete valuesModel_;
    delete bumpsModel_;
    // The old record goes last, after the models that read it.
    record_ = std::move(record);
    valuesModel_ = values;
    valuesFilter_ = filter;
    bumpsModel_ = bumps;
    // Connections are made again because the models and selection models are new; the deleted ones
    // took their connections with them.
    ConnectModels();

    QHeaderView* header = TVValues->horizontalHeader();
    header->setSectionResizeMode(MagicValuesModel::ColDescription, QHeaderView::Stretch);
    // Widths are in pixels and not scaled; the description column takes whatever width is left.
    TVValues->setColumnWidth(MagicValuesModel::ColMark, 24);
    TVValues->setColumnWidth(MagicValuesModel::ColLine, 44);
    TVValues->setColumnWidth(MagicValuesModel::ColGroup, 48);
    TVValues->setColumnWidth(MagicValuesModel::ColValue, 96);
    TVValues->setColumnWidth(MagicValuesModel::ColReference, 96);
    // The bump columns share the table width evenly.
    TVBumps->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    setWindowTitle(ToQt(Format(msg::kMagicEditorCaption, source_.name.c_str())));
    SetStatus(QString());
    UpdateState();
}

void TFEditMagic::ConnectModels() {
    // Both models report refusals through this one lambda.
    const auto refused = [this](const QString& message) {
        // Told once the key that committed the entry has been handled and the cell editor closed.
        QMetaObject::invokeMethod(
            this,
            [message] {
                // The message is captured by value into the queued call, so it outlives the signal
                // that carried it.
                Guarded([&message] { Ui().ShowMessage(MessageType::Error, FromQt(message)); });
            },
            Qt::QueuedConnection);
    };
    connect(valuesModel_, &MagicValuesModel::Refused, this, refused);
    connect(bumpsModel_, &MagicBumpsModel::Refused, this, refused);
    connect(valuesModel_, &MagicValuesModel::Edited, this, [this] { UpdateState(); });
    connect(bumpsModel_, &MagicBumpsModel::Edited, this, [this] { UpdateState(); });
    // A selection change in either table refreshes which commands are enabled.
    connect(TVBumps->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateState(); });
    connect(TVValues->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateState(); });
}

void TFEditMagic::UpdateState() {
    // The title's modified mark follows the record's unsaved state.
    setWindowModified(record_->Modified());
    Undo1->setEnabled(record_->CanUndo());
    Redo1->setEnabled(record_->CanRedo());
    // Insertion needs only a host with a track path; whether that file exists is checked when
    // inserting.
    const bool track = host_ != nullptr && !host_->TrackFilePath().empty();
    Insertintotrack1->setEnabled(track);
    BInsertIntoTrack->setEnabled(track);
    // Delete and Copy need selected pairs; reset to reference needs selected value lines.
    const bool pairs = !SelectedPairs().empty();
    BDelete->setEnabled(pairs);
    Copy1->setEnabled(pairs);
    const bool lines = !SelectedLines().empty();
    BResetToReference->setEnabled(lines);
    Resettoreference1->setEnabled(lines);
    LReference->setText(ToQt(Format(msg::kMagicEditorReferenceLabel, referenceName_.c_str())));
}

void TFEditMagic::SetStatus(const QString& text) {
    LStatus->setText(text);
}

QString TFEditMagic::StatusText() const {
    return LStatus->text();
}

void TFEditMagic::Start() {
    if (host_ == nullptr)
        return;
    const std::string track = host_->TrackFilePath();
    const std::string magic = host_->MagicFilePath();
    const bool exe = host_->ExeTableRead();
    // Each offered source counts one: a track path, a magic path and a table read from the
    // program.
    const int offered = int{!track.empty()} + int{!magic.empty()} + int{exe};
    if (offered == 0)
        return;
    MagicSourceChoice choice;
    // Exactly one file and no table is taken without asking; example: only a magic path set gives
    // MagicFile. A table, even alone, goes through the dialog.
    if (offered == 1 && !exe) {
        choice.kind = track.empty() ? MagicSourceKind::MagicFile : MagicSourceKind::TrackFile;
    } else {
        // The first field is false here and true in SetReferenceClick: this asks what to open, not
        // what to compare against.
        TFMagicSource ask({false, ToQt(track), ToQt(magic), exe}, parentWidget());
        if (QtUi::Current().ExecModal(ask) != QDialog::Accepted)
            return;
        choice = ask.Choice();
    }
    std::optional<LoadedMagic> loaded;
    {
        BusyCursor busy;
        loaded = Load(choice);
    }
    if (!loaded)
        return;
    Open(std::move(*loaded));
    TVValues->setFocus();
    TVValues->setCurrentIndex(TVValues->model()->index(0, MagicValuesModel::ColValue));
    // Start returns only once the window has closed.
    QtUi::Current().ExecModal(*this);
}

std::optional<LoadedMagic> TFEditMagic::Load(const MagicSourceChoice& choice) {
    LoadedMagic loaded;
    switch (choice.kind) {
    case MagicSourceKind::Opened:
        // Opened gives back source_, the source as it was loaded, without the edits made since.
        return source_;
    case MagicSourceKind::Exe: {
        // The record comes from the program file at kestrum::Gp4ExePath, picked by choice.track.
        const std::optional<fileio::Bytes> read = ReadExeRecord(kestrum::Gp4ExePath, choice.track);
        if (!read)
            return std::nullopt; // the refusal has been shown
        loaded.name = Format(msg::kMagicSourceExeName, choice.track);
        loaded.record = DecodeRecordValues(*read);
        return loaded;
    }
    case MagicSourceKind::TrackFile:
        // An empty path here fails the existence check below with a not-found message.
        loaded.path = host_ != nullptr ? host_->TrackFilePath() : std::string();
        break;
    case MagicSourceKind::MagicFile:
        loaded.path = host_ != nullptr ? host_->MagicFilePath() : std::string();
        break;
    case MagicSourceKind::OtherFile: {
        const std::optional<QString> chosen = QtUi::Current().AskOpenFileName(
            this, ToQt(msg::kMagicSourceFilter), ToQt(kestrum::LastDir));
        if (!chosen)
            return std::nullopt;
        loaded.path = FromQt(*chosen);
        break;
    }
    }
    // Every file source goes through the same check, so each shows the same not-found message.
    if (!fileio::FileExists(loaded.path)) {
        Ui().ShowMessage(MessageType::Error, msg::kFileNotFound, loaded.path);
        return std::nullopt;
    }
    MagicFileKind kind = MagicFileKind::TrackFile;
    // kind starts as TrackFile and tells a magic text file apart from a record inside a track
    // file.
    std::optional<fileio::Bytes> read = ReadMagicRecordFile(loaded.path, &kind);
    if (!read)
        return std::nullopt;
    loaded.record = DecodeRecordValues(*read);
    loaded.name = NameOfFile(loaded.path);
    // isText lets a later save as text write over the text file the record came from.
    loaded.isText = kind == MagicFileKind::MagicText;
    return loaded;
}

void TFEditMagic::ShowChange(const MagicChange& change) {
    // Value changes repaint the listed lines; any other kind changes rows in the bump model.
    if (change.kind == MagicChange::Kind::Values)
        valuesModel_->LinesChanged(change.lines);
    else
        bumpsModel_->Apply(change);
}

void TFEditMagic::UndoClick() {
    // Undo gives back the change it reversed, or nothing when there is none; only then are the
    // views told.
    if (const std::optional<MagicChange> change = record_->Undo())
        ShowChange(*change);
    UpdateState();
}

void TFEditMagic::RedoClick() {
    // Redo mirrors Undo: the views hear only of a change that was made again.
    if (const std::optional<MagicChange> change = record_->Redo())
        ShowChange(*change);
    UpdateState();
}

std::vector<int> TFEditMagic::SelectedLines() const {
    std::set<int> lines;
    // Each selected cell gives its line through LineRole, read through the filter; the set drops
    // repeats from several cells of one line and sorts them.
    for (const QModelIndex& index : TVValues->selectionModel()->selectedIndexes())
        lines.insert(index.data(MagicValuesModel::LineRole).toInt());
    return {lines.begin(), lines.end()};
}

std::vector<std::size_t> TFEditMagic::SelectedPairs() const {
    std::set<std::size_t> rows;
    // The bump table shows its model unfiltered, so view rows are record rows.
    for (const QModelIndex& index : TVBumps->selectionModel()->selectedIndexes())
        rows.insert(static_cast<std::size_t>(index.row()));
    return {rows.begin(), rows.end()};
}

std::size_t TFEditMagic::InsertionRow() const {
    const QModelIndex current = TVBumps->currentIndex();
    const std::size_t size = record_->Bumps().size();
    // Example: with 10 pairs, current row 3 inserts at 3, and no current cell inserts at 10, after
    // the last.
    return current.isValid() ? std::min(static_cast<std::size_t>(current.row()), size) : size;
}

void TFEditMagic::SelectPairs(std::size_t first, std::size_t count) {
    if (count == 0)
        return;
    // Returning on a count of 0 above also keeps first + count - 1 from wrapping.
    const QModelIndex top = bumpsModel_->index(static_cast<int>(first), 0);
    // The selection spans every column of the inserted rows.
    const QModelIndex bottom =
        bumpsModel_->index(static_cast<int>(first + count - 1), MagicBumpsModel::ColCount - 1);
    TVBumps->setCurrentIndex(top);
    TVBumps->selectionModel()->select(QItemSelection(top, bottom),
                                      QItemSelectionModel::ClearAndSelect);
    TVBumps->scrollTo(top);
}

void TFEditMagic::ResetToReferenceClick() {
    std::vector<std::pair<int, std::int64_t>> reset;
    for (const int line : SelectedLines()) {
        const std::int32_t reference =
            valuesModel_->Reference()[static_cast<std::size_t>(line - 1)];
        // Lines already at their reference are left out, so when all match nothing is changed at
        // all.
        if (record_->Value(line) != reference)
            reset.emplace_back(line, reference);
    }
    if (reset.empty())
        return;
    // All lines are set in one call; a refusal leaves the record and the views unchanged.
    if (const std::optional<Refusal> refused = record_->SetValues(reset)) {
        Ui().ShowMessage(MessageType::Error, refused->Message());
        return;
    }
    std::vector<int> lines;
    for (const auto& [line, value] : reset)
        lines.push_back(line);
    valuesModel_->LinesChanged(lines);
    UpdateState();
}

void TFEditMagic::SetReferenceClick() {
    const std::string track = host_ != nullptr ? host_->TrackFilePath() : std::string();
    const std::string magic = host_ != nullptr ? host_->MagicFilePath() : std::string();
    const bool exe = host_ != nullptr && host_->ExeTableRead();
    // True asks for a reference, offering the same sources as Start.
    TFMagicSource ask({true, ToQt(track), ToQt(magic), exe}, this);
    if (QtUi::Current().ExecModal(ask) != QDialog::Accepted)
        return;
    std::optional<LoadedMagic> reference;
    {
        BusyCursor busy;
        reference = Load(ask.Choice());
    }
    if (!reference)
        return;
    // Choosing the opened source is labelled as such rather than by its file name.
    referenceName_ =
        ask.Choice().kind == MagicSourceKind::Opened ? msg::kMagicSourceOpened : reference->name;
    // Only the values of the reference are used; its bump pairs are not.
    valuesModel_->SetReference(reference->record.values);
    UpdateState();
}

void TFEditMagic::AddClick() {
    // Add appends after the last pair; Insert goes before the current one.
    InsertEmptyPair(record_->Bumps().size());
}

void TFEditMagic::InsertClick() {
    InsertEmptyPair(InsertionRow());
}

void TFEditMagic::InsertEmptyPair(std::size_t at) {
    const MagicBumpPair pair{};
    if (const std::optional<Refusal> refused = record_->InsertBumps(at, {&pair, 1})) {
        Ui().ShowMessage(MessageType::Error, refused->Message());
        return;
    }
    // The model hears of the one new row only after the record has it.
    bumpsModel_->Apply({MagicChange::Kind::BumpsInserted, {}, at, 1});
    SelectPairs(at, 1);
    TVBumps->setFocus();
    UpdateState();
}

void TFEditMagic::DeleteClick() {
    const std::vector<std::size_t> rows = SelectedPairs();
    if (rows.empty())
        return;
    // rows is sorted and free of repeats, as SelectedPairs builds it.
    record_->RemoveBumps(rows);
    bumpsModel_->RowsRemovedAt(rows);
    // Removed rows leave nothing to keep selected.
    TVBumps->clearSelection();
    UpdateState();
}

void TFEditMagic::CopyClick() {
    const std::vector<std::size_t> rows = SelectedPairs();
    if (rows.empty())
        return;
    std::vector<MagicBumpPair> pairs;
    pairs.reserve(rows.size());
    for (const std::size_t row : rows)
        pairs.push_back(record_->Bumps()[row]);
    // The pairs go to the clipboard as text in row order, in the form ParseBumpPairs reads back.
    QApplication::clipboard()->setText(ToQt(FormatBumpPairs(pairs)));
}

void TFEditMagic::PasteClick() {
    const Refusable<std::vector<MagicBumpPair>> pairs =
        ParseBumpPairs(FromQt(QApplication::clipboard()->text()));
    if (!pairs) {
        Ui().ShowMessage(MessageType::Error, pairs.refusal().Message());
        return;
    }
    // A parse that succeeds with no pairs changes nothing.
    if (pairs->empty())
        return;
    // Pasted pairs go before the current row, or after the last pair when there is none.
    const std::size_t at = InsertionRow();
    if (const std::optional<Refusal> refused = record_->InsertBumps(at, *pairs)) {
        Ui().ShowMessage(MessageType::Error, refused->Message());
        return;
    }
    bumpsModel_->Apply({MagicChange::Kind::BumpsInserted, {}, at, pairs->size()});
    SelectPairs(at, pairs->size());
    UpdateState();
}

bool TFEditMagic::SaveAsTextClick() {
    const std::optional<std::string> output = AskMagicTextOutput();
    if (!output)
        return false;
    // Never over a file the record comes from, unless it is the magic text itself.
    fileio::OutputOptions options;
    if (!source_.path.empty() && !source_.isText)
        options.inputs.push_back(source_.path);
    // The track file and the program file are listed whenever they are set, wherever the record
    // came from.
    if (host_ != nullptr && !host_->TrackFilePath().empty())
        options.inputs.push_back(host_->TrackFilePath());
    if (!kestrum::Gp4ExePath.empty())
        options.inputs.push_back(kestrum::Gp4ExePath);
    const fileio::Bytes bytes = record_->RecordBytes();
    {
        BusyCursor busy;
        // If the write throws, the lines after it do not run and the record stays modified.
        WriteMagicText(bytes.data(), bytes.size(), *output, options);
    }
    record_->MarkSaved();
    SetStatus(ToQt(
        Format(msg::kMagicEditorSaved, FromQt(QDir::toNativeSeparators(ToQt(*output))).c_str())));
    UpdateState();
    return true;
}

void TFEditMagic::InsertIntoTrackClick() {
    SetStatus(QString());
    const std::string track = host_ != nullptr ? host_->TrackFilePath() : std::string();
    if (track.empty() || !fileio::FileExists(track)) {
        Ui().ShowMessage(MessageType::Error, msg::kFileNotFound, track);
        return;
    }
    const fileio::Bytes record = record_->RecordBytes();
    // The record goes into the track prefixed by kMagicTag.
    fileio::Bytes tagged(kMagicTag.begin(), kMagicTag.end());
    tagged.insert(tagged.end(), record.begin(), record.end());
    Ui().SetStatusText({});
    // A false return leaves the record modified and the status empty.
    if (!InsertMagicRecord(tagged, track))
        return;
    record_->MarkSaved();
    SetStatus(ToQt(msg::kDone));
    UpdateState();
}

bool TFEditMagic::eventFilter(QObject* watched, QEvent* event) {
    // Only the bump table's Copy and Paste keys are handled; other keys, and the same keys in
    // other controls, go on as usual.
    if (watched == TVBumps &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool copy = key->matches(QKeySequence::Copy);
        const bool paste = key->matches(QKeySequence::Paste);
        if (copy || paste) {
            // Overridden, the key comes to the table as a key press, which does the command.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                Guarded([this, copy] { copy ? CopyClick() : PasteClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFEditMagic::MayClose() {
    if (!record_->Modified())
        return true;
    QMessageBox box(QMessageBox::Question, ToQt(msg::kAppTitle),
                    BoxText(Format(msg::kMagicEditorUnsaved, source_.name.c_str())),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("MagicEditorUnsaved"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // Escape and the title bar's close button give Cancel, which keeps the window open.
    QtUi::Current().ExecModal(box);
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Save:
        // The window closes only when a text file was written; cancelling the save dialog keeps it
        // open.
        return SaveAsTextClick();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void TFEditMagic::reject() {
    bool close = false;
    // A failure in MayClose is shown by Guarded and leaves close false, so the window stays open.
    Guarded([this, &close] { close = MayClose(); });
    // Escape, Close and the title bar's close button all come through here.
    if (close)
        QDialog::reject();
}
