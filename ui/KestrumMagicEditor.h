// The magic data editor: the 139 values of a magic record with their groups,
// descriptions and a reference to compare with, and its bump table, edited as
// in a spreadsheet. It opens the record stored in the main window's track
// file, the magic data file of its magic field, or a built-in record of
// GP4.EXE; it saves the edited record as a magic text file, or inserts it
// straight into the track file named in the main window.
//
// The record is an EditableMagicRecord, the only storage of the values: the
// two tables are views of it through their models, and every user action is
// one step of its undo. The window's title names the source, with "*" while
// there are changes neither saved nor inserted; closing then asks whether to
// save them.
#pragma once

#include "core/magic/MagicRecordValues.h"
#include "ui/MagicSourceDialog.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class EditableMagicRecord;
class MagicBumpsModel;
class MagicEditorSeam;
class MagicValuesFilter;
class MagicValuesModel;
struct MagicChange;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QMenu;
class QPushButton;
class QTableView;

// A record read for the editor, and where it came from.
struct LoadedMagic {
    MagicRecordValues record;
    std::string name;    // for the title: a file's name, or GP4.EXE and a track
    std::string path;    // the file read; empty for GP4.EXE
    bool isText = false; // a magic text file (saving may replace it)
};

class TFEditMagic : public QDialog {
    Q_OBJECT

  public:
    explicit TFEditMagic(QWidget* parent = nullptr);
    ~TFEditMagic() override;

    void SetHost(const MagicEditorSeam* host) { host_ = host; }

    // The main window's command: asks which record to open when there is more than one (or when
    // GP4.EXE's track must be chosen), reads it, and runs the window modally.
    void Start();
    // Shows record in the tables, as opened from its source, with itself as the reference.
    void Open(LoadedMagic loaded);
    // Reads the record a choice names; nothing when there is none (the reason was shown).
    std::optional<LoadedMagic> Load(const MagicSourceChoice& choice);

    const EditableMagicRecord& Record() const { return *record_; }
    EditableMagicRecord& Record() { return *record_; }
    MagicValuesModel* ValuesModel() const { return valuesModel_; }
    MagicValuesFilter* ValuesFilter() const { return valuesFilter_; }
    MagicBumpsModel* BumpsModel() const { return bumpsModel_; }

    QMenuBar* MainMenu;
    QMenu* File1;
    QAction* Saveasmagictext1;
    QAction* Insertintotrack1;
    QAction* Close1;
    QMenu* Edit1;
    QAction* Undo1;
    QAction* Redo1;
    QAction* Copy1;
    QAction* Paste1;
    QAction* Resettoreference1;

    QLabel* LFilter;
    QLineEdit* EFilter;
    QCheckBox* CBOnlyChanged;
    QLabel* LReference;
    QPushButton* BSetReference;
    QTableView* TVValues;
    QPushButton* BResetToReference;
    QLabel* LBumps;
    QTableView* TVBumps;
    QPushButton* BAdd;
    QPushButton* BInsert;
    QPushButton* BDelete;
    QPushButton* BSaveAsText;
    QPushButton* BInsertIntoTrack;
    QPushButton* BClose;
    QLabel* LStatus;

    // The commands, as the buttons and menu items run them.
    bool SaveAsTextClick();
    void InsertIntoTrackClick();
    void UndoClick();
    void RedoClick();
    void CopyClick();
    void PasteClick();
    void ResetToReferenceClick();
    void SetReferenceClick();
    void AddClick();
    void InsertClick();
    void DeleteClick();
    QString StatusText() const;

  protected:
    // The bump table takes Copy and Paste as pairs, before the view's own copy of one cell.
    bool eventFilter(QObject* watched, QEvent* event) override;

  public slots:
    // Closing with changes asks Save, Discard or Cancel; Cancel keeps the window open.
    void reject() override;

  private:
    void BuildMenu();
    void BuildControls();
    void ConnectModels();
    void UpdateState();
    void ShowChange(const MagicChange& change);
    void SetStatus(const QString& text);
    // Asks about unsaved changes; true when the window may close.
    bool MayClose();
    std::vector<int> SelectedLines() const;
    std::vector<std::size_t> SelectedPairs() const;
    // The row a new pair goes before: the current one, or the end.
    std::size_t InsertionRow() const;
    // A pair of zeros inserted before row at (one step of undo), then selected.
    void InsertEmptyPair(std::size_t at);
    void SelectPairs(std::size_t first, std::size_t count);

    const MagicEditorSeam* host_ = nullptr;
    std::unique_ptr<EditableMagicRecord> record_;
    MagicValuesModel* valuesModel_ = nullptr;
    MagicValuesFilter* valuesFilter_ = nullptr;
    MagicBumpsModel* bumpsModel_ = nullptr;
    LoadedMagic source_;
    std::string referenceName_;
};
