// A grid of text cells whose first column is fixed: drawn like a header, it
// can be neither selected nor edited. The cell being edited reports every
// change the user makes to its text (each character typed or deleted, each
// paste or cut) with its column, row and whole new text; text the program
// puts into a cell is not reported.
//
// The grid asks its owner two questions through signals carrying a UiReply
// (see UiReply.h): TextOffered, whether a cell may hold a text at all (a
// refused text never reaches the cell), and Edited, whether a change of a
// cell is taken (a refused change is undone in the cell at once). Either way
// Refused is raised afterwards, from the event loop, once the key or paste
// that caused it has been handled: its handler may show a modal box, which
// can end the edit and delete the cell editor.
#pragma once

#include "ui/UiReply.h"

#include <QTableWidget>

class StringGrid : public QTableWidget {
    Q_OBJECT

  public:
    StringGrid(int columns, QWidget* parent = nullptr);

    // Switches in-place editing of the value cells on or off.
    void SetEditing(bool on);
    bool Editing() const { return editing_; }
    // The text of a cell; empty when it holds none.
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    // Row heights of all rows, at 96 dots per inch.
    void SetRowHeight96(int height) { rowHeight96_ = height; }
    void SetRowCount(int rows);

    // Ends an edit in progress, keeping the text typed.
    void EndEdit();
    // The editor of the cell being edited, if any.
    QWidget* ActiveEditor() const;

    // Called by the cell editor: the owner's answers, and the refusal told afterwards.
    bool Allows(const QString& text);
    bool ReportEdit(int column, int row, const QString& text);
    void ReportRefusal();

  signals:
    // May a cell hold this text? A typed key or a paste that would give it another is refused.
    void TextOffered(const QString& text, UiReply* reply);
    // The user changed the text of the cell being edited; refusing undoes the change.
    void Edited(int column, int row, const QString& text, UiReply* reply);
    // Once per refused change (to tell the user why), from the event loop.
    void Refused();
    // Editing of a cell has ended, whichever way it ended.
    void EditEnded();

  protected slots:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    bool editing_ = false;
    int rowHeight96_ = 18;
};
