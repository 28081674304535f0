/*
 * Edits the name=value entries of a track file's GP4info block, held in the shared list
 * kestrum::GP4InfoList, through a two-column StringGrid. Each show made by the program clears that
 * list, reads it afresh from the path in the track field and refills the grid. Add, Delete and
 * value edits change the list directly and refill the grid. A cell's text is checked as it is
 * offered, written under the name held in editedName_ when edited, and the grid is refilled with
 * the selection restored when the edit ends. Save passes the track path to WriteGP4Info and closes
 * the dialog even when that write fails.
 */
#include "ui/KestrumGP4Info.h"
#include "ui/GridButton.h"

#include "core/GP4Info.h"
#include "core/KestrumVar.h"
#include "core/base/Format.h"
#include "core/base/Messages.h"
#include "core/track/GP4InfoBlock.h"
#include "ui/DpiScale.h"
#include "ui/FileNameEdit.h"
#include "ui/QtUi.h"
#include "ui/StringGrid.h"
#include "ui/UiGuard.h"

#include <QFrame>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>

namespace {

// Blanks and control characters at both ends left out.
bool IsBlank(const std::string& text) {
    // Bytes are compared as unsigned, so UTF-8 bytes above 127 count as text; example: " \t" and
    // "" are blank, " a" is not.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

} // namespace

TFEditGP4info::TFEditGP4info(QWidget* parent)
    : QDialog(parent), BSave(MakeGridButton(msg::kSaveButton, "BSave", this)),
      BCancel(MakeGridButton(msg::kButtonCancel, "BCancel", this)),
      SGGP4Info(new StringGrid(2, this)), BAdd(MakeGridButton(msg::kAddButton, "BAdd", this)),
      BDelete(MakeGridButton(msg::kDeleteButton, "BDelete", this)), Bevel1(new QFrame(this)) {
    setObjectName(QStringLiteral("FEditGP4info"));
    setWindowTitle(ToQt(msg::kEditGP4info));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    SGGP4Info->setObjectName(QStringLiteral("SGGP4Info"));
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);

    // Coordinates are 96-DPI units: Cancel and Save at the right under the grid, Add and Delete at
    // the left.
    PlaceAt(BSave, 260, 190, 60, 21);
    PlaceAt(BCancel, 196, 190, 60, 21);
    PlaceAt(SGGP4Info, 8, 8, 313, 161);
    PlaceAt(BAdd, 8, 190, 60, 21);
    PlaceAt(BDelete, 72, 190, 60, 21);
    // The line runs along the bottom edge of its 9-pixel band.
    PlaceAt(Bevel1, 8, 179, 313, 2);
    // The client area is fixed before the font is fitted, so the buttons are measured at their
    // final sizes.
    FixClientSize(this, 330, 219);
    FitFontToCaptions(this, {BSave, BCancel, BAdd, BDelete});
    // Tab goes from Save to Cancel, the grid, Add and Delete.
    setTabOrder(BSave, BCancel);
    setTabOrder(BCancel, SGGP4Info);
    setTabOrder(SGGP4Info, BAdd);
    setTabOrder(BAdd, BDelete);

    ConnectGuarded(BSave, &QPushButton::clicked, this, [this] { BSaveClick(); });
    ConnectGuarded(BCancel, &QPushButton::clicked, this, [this] { reject(); });
    ConnectGuarded(BAdd, &QPushButton::clicked, this, [this] { BAddClick(); });
    ConnectGuarded(BDelete, &QPushButton::clicked, this, [this] { BDeleteClick(); });
    ConnectGuarded(SGGP4Info, &StringGrid::TextOffered, this,
                   [](const QString& text, UiReply* reply) {
                       // Text that cannot be stored is refused while it is offered, before it
                       // reaches the list.
                       if (!IsStorableGP4InfoText(FromQt(text)))
                           reply->Refuse();
                   });
    ConnectGuarded(SGGP4Info, &StringGrid::Edited, this,
                   [this](int column, int row, const QString& text, UiReply* reply) {
                       // The edited value is written to the list here; a false return refuses the
                       // edit.
                       if (!SGGP4InfoSetEditText(column, row, text))
                           reply->Refuse();
                   });
    ConnectGuarded(SGGP4Info, &StringGrid::Refused, this,
                   [] { Ui().ShowMessage(MessageType::Plain, msg::kUnstorableText); });
    ConnectGuarded(SGGP4Info, &StringGrid::EditEnded, this, [this] { EditEnded(); });

    FormCreate();
}

void TFEditGP4info::FormCreate() {
    // The two columns take 286 of the grid's 313 units.
    SGGP4Info->setColumnWidth(0, Scaled(100));
    SGGP4Info->setColumnWidth(1, Scaled(186));
}

void TFEditGP4info::showEvent(QShowEvent* event) {
    // A spontaneous show from the window system does not reload, so an edit in progress survives
    // it.
    if (!event->spontaneous()) {
        CenterOnScreen(this);
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFEditGP4info::FormShow() {
    // Forgets any edit left over from an earlier showing before the list is replaced.
    editedName_.reset();
    kestrum::GP4InfoList.Clear();
    try {
        // On a false return a plain message is shown and the grid is filled with whatever the list
        // holds.
        if (!ReadGP4Info(TrackPath()))
            Ui().ShowMessage(MessageType::Plain, msg::kNoGP4Info);
    } catch (const std::exception& e) {
        // A read that failed part way shows no entries at all rather than some of them.
        kestrum::GP4InfoList.Clear();
        Ui().ShowError(e);
    }
    RefreshGrid();
}

std::string TFEditGP4info::TrackPath() const {
    // Read at each use, so opening and saving each take the name in the field at that moment.
    return trackField_ != nullptr ? trackField_->FileNameUtf8() : std::string();
}

void TFEditGP4info::RefreshGrid() {
    const NameValueList& list = kestrum::GP4InfoList;
    const int count = static_cast<int>(list.Count());
    // The current row is taken before the clear so that it can be restored, clamped to the new
    // count.
    const int current = SGGP4Info->currentRow();
    SGGP4Info->clearContents();
    // An empty list still gets one row, but editing is switched off below so nothing can be typed
    // into it.
    SGGP4Info->SetRowCount(std::max(count, 1));
    for (int i = 0; i < count; ++i) {
        const std::string name = list.Names(static_cast<std::size_t>(i));
        SGGP4Info->SetCell(0, i, ToQt(name));
        SGGP4Info->SetCell(1, i, ToQt(list.Values(name)));
    }
    SGGP4Info->SetEditing(count > 0);
    // Example: with row 5 current and 3 entries now, row 2's value cell becomes current.
    if (count > 0)
        SGGP4Info->setCurrentCell(std::clamp(current, 0, count - 1), 1);
    UpdateButtons();
}

void TFEditGP4info::UpdateButtons() {
    const std::size_t count = kestrum::GP4InfoList.Count();
    BSave->setEnabled(count > 0);
    // Delete needs at least two entries, so deleting never leaves the list empty; Save needs at
    // least one.
    BDelete->setEnabled(count > 1);
}

void TFEditGP4info::BAddClick() {
    // Commits any cell edit first, so the list is up to date before it changes.
    SGGP4Info->EndEdit();
    const std::string name = Ui().AskText(msg::kAddValueCaption, msg::kAddValuePrompt, "");
    // A blank name adds nothing and shows no message.
    if (!IsBlank(name)) {
        if (!IsStorableGP4InfoText(name)) {
            Ui().ShowMessage(MessageType::Plain, msg::kUnstorableText);
        } else if (kestrum::GP4InfoList.IndexOfName(name) >= 0) {
            Ui().ShowMessage(MessageType::Plain, Format(msg::kAlreadyDefined, name.c_str()));
        } else {
            // The new entry starts with an empty value.
            kestrum::GP4InfoList.Add(name + "=");
        }
    }
    // Refilled in every case, since ending the edit above may already have changed the list.
    RefreshGrid();
}

void TFEditGP4info::BDeleteClick() {
    SGGP4Info->EndEdit();
    NameValueList& list = kestrum::GP4InfoList;
    // One entry or none: nothing is deleted, as the disabled button already shows.
    if (list.Count() <= 1)
        return;
    const int row = SGGP4Info->currentRow();
    // A row past the list, such as the placeholder row, or no current row deletes nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= list.Count())
        return;
    list.Delete(static_cast<std::size_t>(row));
    RefreshGrid();
}

void TFEditGP4info::BSaveClick() {
    SGGP4Info->EndEdit();
    {
        // The busy cursor is restored when busy leaves this block, before the dialog closes.
        BusyCursor busy;
        // Guarded shows a failed write in the error box instead of letting it leave the click.
        Guarded([this] { WriteGP4Info(TrackPath()); });
    }
    // Save closes the dialog whether or not the write went through.
    accept();
}

bool TFEditGP4info::SGGP4InfoSetEditText(int, int row, const QString& text) {
    const std::string value = FromQt(text);
    if (!IsStorableGP4InfoText(value))
        return false;
    NameValueList& list = kestrum::GP4InfoList;
    if (!editedName_) {
        // A row outside the list is accepted but writes nothing.
        if (row < 0 || static_cast<std::size_t>(row) >= list.Count())
            return true;
        // The name is fixed at the first change of this edit and kept until EditEnded clears it.
        editedName_ = list.Names(static_cast<std::size_t>(row));
    }
    // Setting by name keeps every keystroke on the same entry, even after an emptied value removed
    // it and a new value added it again.
    list.SetValue(*editedName_, value);
    // The buttons follow the count at once; emptying the only entry disables Save.
    UpdateButtons();
    return true;
}

void TFEditGP4info::EditEnded() {
    if (!editedName_)
        return;
    // The selection stays with the edited entry, wherever the refill puts it; an entry emptied
    // away leaves nothing selected, so that a click on "Delete" that ended the edit removes no
    // other entry in its place.
    const long edited = kestrum::GP4InfoList.IndexOfName(*editedName_);
    // Cleared before the refill, so the next edit fixes its own name.
    editedName_.reset();
    RefreshGrid();
    if (edited >= 0)
        SGGP4Info->setCurrentCell(static_cast<int>(edited), 1);
    else
        SGGP4Info->setCurrentCell(-1, -1);
}
