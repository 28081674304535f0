/*
 * Table model of the record's fixed kMagicValueLines value lines, one row per line, plus a proxy
 * that filters those rows. The record holds the current values, and reference_ holds the values
 * they are compared with, starting from the record's own values. A line whose value differs from
 * its reference is marked, shown bold and kept by the only-changed filter. Edits of the value
 * column are parsed per line, written through SetValue and announced row by row, and the filter
 * matches a typed line number or a piece of a description.
 */
#include "ui/MagicValuesModel.h"

#include "core/KestrumVar.h"
#include "core/base/Format.h"
#include "core/base/Messages.h"
#include "core/magic/EditableMagicRecord.h"
#include "ui/QtText.h"

#include <QFont>

namespace {

int LineOfRow(int row) {
    return row + 1;
}

} // namespace

// The not-equal sign shown in the mark column of a changed line.
const QString MagicValuesModel::kChangedMark = QStringLiteral("\u2260");

// The reference starts from the record's values as constructed, so at first no line counts as
// changed.
MagicValuesModel::MagicValuesModel(EditableMagicRecord& record, QObject* parent)
    : QAbstractTableModel(parent), record_(record), reference_(record.Record().values) {}

int MagicValuesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kMagicValueLines);
}

int MagicValuesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColCount;
}

bool MagicValuesModel::IsChanged(int line) const {
    return record_.Value(line) != reference_[static_cast<std::size_t>(line - 1)];
}

QVariant MagicValuesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int line = LineOfRow(index.row());
    // changed is worked out for every role, since the font, tooltip and mark all depend on it.
    const bool changed = IsChanged(line);
    switch (role) {
    case LineRole:
        return line;
    case Qt::FontRole: {
        // An empty variant keeps the view's own font for an unchanged line.
        if (!changed)
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::TextAlignmentRole:
        if (index.column() == ColDescription)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        if (index.column() == ColMark || index.column() == ColGroup)
            return QVariant::fromValue(Qt::AlignCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        // Both number columns show the line's allowed range as their tooltip.
        if (index.column() == ColValue || index.column() == ColReference) {
            const MagicValueRange range = RangeOfLine(line);
            return ToQt(Format(msg::kMagicEditorRangeTip, static_cast<long long>(range.min),
                               static_cast<long long>(range.max)));
        }
        if (index.column() == ColMark && changed)
            return ToQt(msg::kMagicEditorChangedTip);
        return {};
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case ColMark:
            return changed ? kChangedMark : QString();
        case ColLine:
            return line;
        case ColGroup:
            // The group column shows the one-character name of the line's group.
            return QString(QChar::fromLatin1(GroupOfLine(line).name));
        case ColDescription:
            return ToQt(kestrum::DescriptionTable[static_cast<std::size_t>(line)]);
        case ColValue:
            // Edited as text, so that what is typed reaches the range check whatever it is.
            if (role == Qt::EditRole)
                return QString::number(record_.Value(line));
            // A number for display, so the view shows it as an integer.
            return static_cast<qlonglong>(record_.Value(line));
        case ColReference:
            return static_cast<qlonglong>(reference_[static_cast<std::size_t>(line - 1)]);
        default:
            return {};
        }
    default:
        return {};
    }
}

QVariant MagicValuesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColMark:
        return QString();
    case ColLine:
        return ToQt(msg::kMagicEditorLineHeader);
    case ColGroup:
        return ToQt(msg::kMagicEditorGroupHeader);
    case ColDescription:
        return ToQt(msg::kMagicEditorDescriptionHeader);
    case ColValue:
        return ToQt(msg::kMagicEditorValueHeader);
    case ColReference:
        return ToQt(msg::kMagicEditorReferenceHeader);
    default:
        return {};
    }
}

Qt::ItemFlags MagicValuesModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == ColValue)
        f |= Qt::ItemIsEditable;
    return f;
}

bool MagicValuesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != ColValue || role != Qt::EditRole)
        return false;
    const int line = LineOfRow(index.row());
    // Parsing depends on the line, so each line's own range applies; a refused text emits Refused
    // and leaves the record alone.
    const Refusable<std::int32_t> parsed = ParseValueForLine(line, FromQt(value.toString()));
    if (!parsed) {
        emit Refused(ToQt(parsed.refusal().Message()));
        return false;
    }
    // Typing the same value again is accepted with no edit and no Edited signal.
    if (*parsed == record_.Value(line))
        return true;
    if (const std::optional<Refusal> refused = record_.SetValue(line, *parsed)) {
        emit Refused(ToQt(refused->Message()));
        return false;
    }
    // Only the edited row is refreshed; the proxy's dynamic filter then judges that row again.
    LinesChanged({line});
    emit Edited();
    return true;
}

void MagicValuesModel::SetReference(const MagicValues& reference) {
    reference_ = reference;
    // Any cell's mark, font or reference may change, so every row is refreshed.
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColCount - 1));
}

void MagicValuesModel::LinesChanged(const std::vector<int>& lines) {
    for (const int line : lines) {
        const int row = line - 1;
        // Lines outside 1 to rowCount are skipped.
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, ColCount - 1));
    }
}

void MagicValuesModel::RecordReplaced() {
    // The row count is fixed, so a reset only makes the views read every cell again.
    beginResetModel();
    endResetModel();
}

MagicValuesFilter::MagicValuesFilter(MagicValuesModel& model, QObject* parent)
    : QSortFilterProxyModel(parent), model_(model) {
    setSourceModel(&model);
    // A value edited while "Only changed" is on leaves or joins the rows at once.
    setDynamicSortFilter(true);
}

void MagicValuesFilter::SetText(const QString& text) {
    // Spaces around the text are ignored.
    text_ = text.trimmed();
    invalidateFilter();
}

void MagicValuesFilter::SetOnlyChanged(bool only) {
    onlyChanged_ = only;
    invalidateFilter();
}

bool MagicValuesFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const int line = sourceRow + 1;
    // The only-changed test comes first; after it, an empty text keeps every remaining row.
    if (onlyChanged_ && !model_.IsChanged(line))
        return false;
    if (text_.isEmpty())
        return true;
    bool isNumber = false;
    const int number = text_.toInt(&isNumber);
    if (isNumber && number == line)
        return true;
    const QString description = ToQt(kestrum::DescriptionTable[static_cast<std::size_t>(line)]);
    return description.contains(text_, Qt::CaseInsensitive);
}
