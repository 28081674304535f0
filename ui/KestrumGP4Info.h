// The GP4info editor: the GP4info block of the track file named in the main
// window, as a two-column list of names and values, with Add, Delete and Save.
// Every showing reads the block afresh; nothing is written unless the user
// presses "Save ".
//
// Grid row i always shows entry i of the list once editing of a cell has
// ended: emptying a value removes its entry at once, and the grid is refilled
// when that cell's edit ends, so Delete, later edits and Save act on the
// entries the user sees. The selection stays with the edited entry through
// that refill; when the entry was emptied away nothing is selected.
#pragma once

#include <QDialog>

#include <optional>
#include <string>

class FileNameEdit;
class QFrame;
class QPushButton;
class StringGrid;

class TFEditGP4info : public QDialog {
    Q_OBJECT

  public:
    explicit TFEditGP4info(QWidget* parent = nullptr);

    // The track file the dialog works on: the name in this field when it opens and when it saves.
    void SetTrackField(const FileNameEdit* field) { trackField_ = field; }

    QPushButton* BSave;
    QPushButton* BCancel;
    StringGrid* SGGP4Info;
    QPushButton* BAdd;
    QPushButton* BDelete;
    QFrame* Bevel1;

    void FormCreate();
    void FormShow();
    void RefreshGrid();
    void BAddClick();
    void BDeleteClick();
    void BSaveClick();
    // A change of the value cell in row; false refuses it.
    bool SGGP4InfoSetEditText(int column, int row, const QString& text);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    std::string TrackPath() const;
    void UpdateButtons();
    void EditEnded();

    const FileNameEdit* trackField_ = nullptr;
    // The entry the cell being edited belongs to, fixed when its edit began, so that removing
    // and re-adding it keystroke by keystroke stays with the same name.
    std::optional<std::string> editedName_;
};
