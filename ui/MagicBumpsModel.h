// The bump pairs of the record being edited, one row per pair: first and
// second word. The editable record is the only storage; the model shows it
// and writes an edited cell through it. After a change made on the record
// (add, insert, delete, paste, undo, redo) the window tells the model what
// changed, and the model tells its views just that, so that a table of
// thousands of pairs is not filled again for one edit.
#pragma once

#include "core/magic/EditableMagicRecord.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <vector>

class MagicBumpsModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { ColFirst, ColSecond, ColCount };

    explicit MagicBumpsModel(EditableMagicRecord& record, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A word typed into a cell, 0 to 65534; a refused text changes nothing and is told through
    // Refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // After a change of the bump pairs made on the record.
    void Apply(const MagicChange& change);
    // After the pairs at the given indices (sorted, distinct) were removed from the record.
    void RowsRemovedAt(const std::vector<std::size_t>& indices);
    // After the record was replaced as a whole.
    void RecordReplaced();

  signals:
    void Refused(const QString& message);
    void Edited();

  private:
    EditableMagicRecord& record_;
    // The number of rows the views know of, which follows the record's pairs one change later.
    int shown_ = 0;
};
