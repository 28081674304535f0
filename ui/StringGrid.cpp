#include "ui/StringGrid.h"

#include "ui/DpiScale.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QValidator>

namespace {

const char* const kAcceptedText = "acceptedText";

// Keeps a text outside the grid's text rule out of the cell editor: the key or paste that would
// bring it in changes nothing.
class CellValidator : public QValidator {
  public:
    CellValidator(StringGrid* grid, QObject* parent) : QValidator(parent), grid_(grid) {}

    State validate(QString& input, int&) const override {
        if (grid_->Allows(input))
            return Acceptable;
        grid_->ReportRefusal();
        return Invalid;
    }

  private:
    StringGrid* grid_;
};

// The in-place editor: a line edit that reports every user change to the grid
// and puts back the last accepted text when a change is refused.
class CellDelegate : public QStyledItemDelegate {
  public:
    explicit CellDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setValidator(new CellValidator(grid_, editor));
        const int column = index.column();
        const int row = index.row();
        StringGrid* grid = grid_;
        QObject::connect(editor, &QLineEdit::textEdited, editor,
                         [grid, editor, column, row](const QString& text) {
                             if (grid->ReportEdit(column, row, text)) {
                                 editor->setProperty(kAcceptedText, text);
                                 return;
                             }
                             const QString back = editor->property(kAcceptedText).toString();
                             const int cursor = editor->cursorPosition();
                             editor->setText(back);
                             editor->setCursorPosition(
                                 std::min(cursor, static_cast<int>(back.size())));
                             grid->ReportRefusal();
                         });
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        QStyledItemDelegate::setEditorData(editor, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setProperty(kAcceptedText, line->text());
    }

  private:
    StringGrid* grid_;
};

} // namespace

StringGrid::StringGrid(int columns, QWidget* parent) : QTableWidget(0, columns, parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setItemDelegate(new CellDelegate(this));
    SetEditing(false);
}

void StringGrid::SetEditing(bool on) {
    editing_ = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

QString StringGrid::Cell(int column, int row) const {
    const QTableWidgetItem* it = item(row, column);
    return it != nullptr ? it->text() : QString();
}

void StringGrid::SetCell(int column, int row, const QString& text) {
    QTableWidgetItem* it = item(row, column);
    if (it == nullptr) {
        it = new QTableWidgetItem;
        if (column == 0) {
            it->setFlags(Qt::ItemIsEnabled);
            it->setBackground(palette().button());
            it->setForeground(palette().buttonText());
        } else {
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        }
        setItem(row, column, it);
    }
    it->setText(text);
}

void StringGrid::SetRowCount(int rows) {
    setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        setRowHeight(r, Scaled(rowHeight96_));
}

QWidget* StringGrid::ActiveEditor() const {
    if (state() != QAbstractItemView::EditingState)
        return nullptr;
    return indexWidget(currentIndex());
}

void StringGrid::EndEdit() {
    if (QWidget* editor = ActiveEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool StringGrid::Allows(const QString& text) {
    UiReply reply;
    emit TextOffered(text, &reply);
    return !reply.Refused();
}

bool StringGrid::ReportEdit(int column, int row, const QString& text) {
    UiReply reply;
    emit Edited(column, row, text, &reply);
    return !reply.Refused();
}

void StringGrid::ReportRefusal() {
    // Not from inside the editor's key handler: a modal box there would end the edit and delete
    // the editor while its handler still runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible())
                emit Refused();
        },
        Qt::QueuedConnection);
}

void StringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Moving on to edit the next cell would start an edit on rows the handler may be about to
    // refill; the user picks the next cell instead.
    if (hint == QAbstractItemDelegate::EditNextItem ||
        hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    QTableWidget::closeEditor(editor, hint);
    emit EditEnded();
}
