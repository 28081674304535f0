/*
 * Table model over the record's bump pairs, with the record as the only storage and shown_ as the
 * row count the views were last told. Cells are edited as text, parsed by ParseBumpWord and
 * written through SetBump, and a refusal at either step goes out through Refused and changes
 * nothing. After the window changes the record itself, Apply and RowsRemovedAt turn the change
 * into the narrowest row signals that fit the gap between shown_ and the record's size. Whatever
 * does not fit falls back to RecordReplaced's full reset.
 */
#include "ui/MagicBumpsModel.h"

#include "core/base/Messages.h"
#include "ui/QtText.h"

MagicBumpsModel::MagicBumpsModel(EditableMagicRecord& record, QObject* parent)
    : QAbstractTableModel(parent), record_(record),
      shown_(static_cast<int>(record.Bumps().size())) {}

int MagicBumpsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

int MagicBumpsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColCount;
}

QVariant MagicBumpsModel::data(const QModelIndex& index, int role) const {
    const auto row = static_cast<std::size_t>(index.row());
    // Bounds are checked against the record, not shown_, so a row the views still show after pairs
    // were removed reads as empty until the model is told.
    if (!index.isValid() || row >= record_.Bumps().size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const MagicBumpPair& pair = record_.Bumps()[row];
    // Any column other than ColFirst reads the second word.
    const uint word = index.column() == ColFirst ? pair.first : pair.second;
    // Edited as text, so that what is typed reaches the range check whatever it is.
    return role == Qt::EditRole ? QVariant(QString::number(word)) : QVariant(word);
}

QVariant MagicBumpsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section + 1;
    return ToQt(section == ColFirst ? msg::kMagicEditorFirstHeader : msg::kMagicEditorSecondHeader);
}

Qt::ItemFlags MagicBumpsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

bool MagicBumpsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const auto row = static_cast<std::size_t>(index.row());
    if (!index.isValid() || role != Qt::EditRole || row >= record_.Bumps().size())
        return false;
    const Refusable<std::uint16_t> word = ParseBumpWord(FromQt(value.toString()));
    if (!word) {
        emit Refused(ToQt(word.refusal().Message()));
        return false;
    }
    // The pair is copied and one word replaced, so that SetBump receives the whole pair; an
    // unchanged pair returns true without touching the record or emitting Edited.
    MagicBumpPair pair = record_.Bumps()[row];
    (index.column() == ColFirst ? pair.first : pair.second) = *word;
    if (pair == record_.Bumps()[row])
        return true;
    if (const std::optional<Refusal> refused = record_.SetBump(row, pair)) {
        emit Refused(ToQt(refused->Message()));
        return false;
    }
    // Both cells of the row are refreshed.
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ColCount - 1));
    emit Edited();
    return true;
}

void MagicBumpsModel::Apply(const MagicChange& change) {
    // Each case checks that the record's size agrees with shown_ and with the change's range; a
    // change that does not match, such as one that follows another the model was not told of, ends
    // in a full reset.
    const int size = static_cast<int>(record_.Bumps().size());
    const int first = static_cast<int>(change.first);
    const int count = static_cast<int>(change.count);
    switch (change.kind) {
    case MagicChange::Kind::Values:
        return;
    case MagicChange::Kind::BumpsSet:
        // Example: with shown_ and size both 10, first 8 and count 2 refresh rows 8 to 9, while
        // first 9 and count 2 overrun and reset.
        if (count > 0 && size == shown_ && first + count <= size) {
            emit dataChanged(index(first, 0), index(first + count - 1, ColCount - 1));
            return;
        }
        break;
    case MagicChange::Kind::BumpsInserted:
        // Example: shown_ 10 and three pairs inserted at 4 give size 13; rows 4 to 6 are announced
        // and shown_ becomes 13. first may equal shown_, which appends.
        if (count > 0 && size == shown_ + count && first <= shown_) {
            beginInsertRows({}, first, first + count - 1);
            shown_ = size;
            endInsertRows();
            return;
        }
        break;
    case MagicChange::Kind::BumpsRemoved:
        // Example: shown_ 10 and two pairs removed at 8 give size 8; rows 8 to 9 go, and first 9
        // would overrun and reset.
        if (count > 0 && size == shown_ - count && first + count <= shown_) {
            beginRemoveRows({}, first, first + count - 1);
            shown_ = size;
            endRemoveRows();
            return;
        }
        break;
    case MagicChange::Kind::BumpsReplaced:
        // A replacement of all pairs always resets the views.
        break;
    }
    RecordReplaced();
}

void MagicBumpsModel::RowsRemovedAt(const std::vector<std::size_t>& indices) {
    // The removed indices must account exactly for the gap between shown_ and the record;
    // otherwise the views are reset.
    if (static_cast<std::size_t>(shown_) != record_.Bumps().size() + indices.size()) {
        RecordReplaced();
        return;
    }
    // From the last run of neighbouring rows to the first, so that each run's rows are still
    // where the views have them.
    std::size_t end = indices.size();
    while (end > 0) {
        std::size_t begin = end - 1;
        // begin walks back while the indices are consecutive. Example: indices 2, 3 and 7 first
        // remove row 7, then rows 2 to 3.
        while (begin > 0 && indices[begin - 1] + 1 == indices[begin])
            --begin;
        beginRemoveRows({}, static_cast<int>(indices[begin]), static_cast<int>(indices[end - 1]));
        shown_ -= static_cast<int>(end - begin);
        endRemoveRows();
        end = begin;
    }
}

void MagicBumpsModel::RecordReplaced() {
    beginResetModel();
    shown_ = static_cast<int>(record_.Bumps().size());
    endResetModel();
}
