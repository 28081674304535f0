// The 139 values of the record being edited, one row per line: a mark for a
// value that differs from the reference, the line, its group, its
// description, the value and the reference value. The editable record is the
// only storage: the model reads it for every cell and writes the value column
// through it, so that every change is one step of its undo.
//
// MagicValuesFilter sits between the model and its view: it keeps the rows
// whose description holds the filter text or whose line number is the filter
// text, and, with "Only changed", only the rows marked as changed.
#pragma once

#include "core/magic/MagicRecordValues.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <vector>

class EditableMagicRecord;

class MagicValuesModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { ColMark, ColLine, ColGroup, ColDescription, ColValue, ColReference, ColCount };
    // The role that gives a row's line number (1 to 139) from any of its cells.
    static constexpr int LineRole = Qt::UserRole + 1;
    // The text that marks a changed row, beside its bold type.
    static const QString kChangedMark;

    explicit MagicValuesModel(EditableMagicRecord& record, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The value column takes the text typed, checked against the line's range; a refused text
    // changes nothing and is told through Refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The values compared with; rows that differ from it are marked.
    void SetReference(const MagicValues& reference);
    const MagicValues& Reference() const { return reference_; }
    bool IsChanged(int line) const;
    // After the record changed under the model (undo, redo, reset): the rows of lines.
    void LinesChanged(const std::vector<int>& lines);
    // After the record was replaced as a whole.
    void RecordReplaced();

  signals:
    // An entry was refused: why, with the line's range.
    void Refused(const QString& message);
    // The record changed through the model.
    void Edited();

  private:
    EditableMagicRecord& record_;
    MagicValues reference_{};
};

class MagicValuesFilter : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    explicit MagicValuesFilter(MagicValuesModel& model, QObject* parent = nullptr);
    void SetText(const QString& text);
    void SetOnlyChanged(bool only);

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    MagicValuesModel& model_;
    QString text_;
    bool onlyChanged_ = false;
};
