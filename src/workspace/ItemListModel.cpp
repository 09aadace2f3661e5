/*
 * Holds the column as a flat list of rows and turns a newly wanted list into row signals, so views
 * can keep their place. Each row has a key, the item's id or a constant for a special row, and
 * apply matches old and new rows by it: it removes first, then moves, inserts or updates from the
 * top down. That relies on keys being unique within a list. reset replaces everything in one go
 * instead.
 */
#include "workspace/ItemListModel.h"

#include "model/ItemTransfer.h"

#include <QMimeData>
#include <QSet>

namespace pellor {

namespace {

// Stable keys of the rows that carry no item.
const QUuid loadingKey = QUuid::fromString(QStringLiteral("{6c6f6164-696e-6700-0000-000000000001}"));
const QUuid archivedHeaderKey = QUuid::fromString(QStringLiteral("{61726368-6976-6564-0000-000000000002}"));
const QUuid footerKey = QUuid::fromString(QStringLiteral("{666f6f74-6572-0000-0000-000000000003}"));

} // namespace

// Plain and archived item rows share the item's id, so a row that turns from one into the other is
// moved and updated rather than removed and inserted.
QUuid ItemListModel::Row::key() const
{
    switch (kind) {
    case RowKind::item:
    case RowKind::archivedItem:
        return item.id;
    case RowKind::loading:
        return loadingKey;
    case RowKind::archivedHeader:
        return archivedHeaderKey;
    case RowKind::footer:
        return footerKey;
    }
    return {};
}

ItemListModel::ItemListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ItemListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.kind == RowKind::item || row.kind == RowKind::archivedItem ? QVariant(row.item.content) : QVariant();
    case KindRole:
        return int(row.kind);
    case ItemIdRole:
        // Special rows answer with their constant key, so this is not always an item's id.
        return row.key();
    case NumberRole:
        return row.number;
    case IsFirstRole:
        return row.isFirst;
    default:
        return {};
    }
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Row& row = m_rows.at(index.row());
    // The loading row and the space below are no place for the keys to stop.
    if (row.kind == RowKind::loading || row.kind == RowKind::footer)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // Archived items stay where they are.
    if (m_dragEnabled && row.kind == RowKind::item && !row.item.archivedAt)
        flags |= Qt::ItemIsDragEnabled | Qt::ItemIsSelectable;
    return flags;
}

QStringList ItemListModel::mimeTypes() const
{
    return {ItemTransfer::mimeType()};
}

QMimeData* ItemListModel::mimeData(const QModelIndexList& indexes) const
{
    for (const QModelIndex& index : indexes) {
        const Row& row = m_rows.at(index.row());
        // Only the first plain item row is carried; the caller takes ownership of the new data.
        if (row.kind != RowKind::item)
            continue;
        auto* mime = new QMimeData;
        ItemTransfer::fromItem(row.item).writeTo(*mime);
        return mime;
    }
    return nullptr;
}

int ItemListModel::rowOfItem(const QUuid& itemId) const
{
    for (int index = 0; index < m_rows.size(); ++index) {
        const Row& row = m_rows.at(index);
        if ((row.kind == RowKind::item || row.kind == RowKind::archivedItem) && row.item.id == itemId)
            return index;
    }
    return -1;
}

QModelIndex ItemListModel::indexOfItem(const QUuid& itemId) const
{
    const int at = rowOfItem(itemId);
    return at < 0 ? QModelIndex() : index(at);
}

void ItemListModel::reset(const QList<Row>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

bool ItemListModel::looksTheSame(const Row& a, const Row& b)
{
    if (a.kind != b.kind || a.number != b.number || a.isFirst != b.isFirst)
        return false;
    // Rows without an item have nothing more to compare than the kind, number and flag above.
    if (a.kind != RowKind::item && a.kind != RowKind::archivedItem)
        return true;
    return a.item.content == b.item.content && a.item.status == b.item.status && a.item.updatedAt == b.item.updatedAt
        && a.item.archivedAt == b.item.archivedAt && a.item.assignee == b.item.assignee
        && a.item.didSync == b.item.didSync && a.item.author == b.item.author;
}

void ItemListModel::apply(const QList<Row>& rows)
{
    QSet<QUuid> wanted;
    wanted.reserve(rows.size());
    for (const Row& row : rows)
        wanted.insert(row.key());

    // Removals first, in runs, from the bottom up.
    for (int end = int(m_rows.size()) - 1; end >= 0;) {
        if (wanted.contains(m_rows.at(end).key())) {
            --end;
            continue;
        }
        // Take keys A X Y B with A and B wanted: B is kept, end rests on Y, start goes back to X,
        // and rows 1 to 2 go in one signal. Working upwards keeps the indexes still to be visited
        // valid.
        int start = end;
        while (start > 0 && !wanted.contains(m_rows.at(start - 1).key()))
            --start;
        beginRemoveRows({}, start, end);
        m_rows.remove(start, end - start + 1);
        endRemoveRows();
        end = start - 1;
    }

    // Then every wanted row is put in place: kept, moved up or inserted.
    for (int at = 0; at < rows.size(); ++at) {
        // Rows above `at` already match the wanted list. For A B C becoming C A D, B is gone by
        // now; C moves from 1 to 0, A is then in place, and D is inserted at 2.
        const Row& wantedRow = rows.at(at);
        const QUuid key = wantedRow.key();
        if (at < m_rows.size() && m_rows.at(at).key() == key) {
            if (!looksTheSame(m_rows.at(at), wantedRow)) {
                m_rows[at] = wantedRow;
                emit dataChanged(index(at), index(at));
            }
            continue;
        }
        int found = -1;
        for (int later = at + 1; later < m_rows.size(); ++later) {
            if (m_rows.at(later).key() == key) {
                found = later;
                break;
            }
        }
        if (found < 0) {
            // A run of new rows goes in with one signal.
            int runEnd = at;
            // The run ends before a row the model still holds further down; inserting that one
            // would give its key twice, so it waits for its own turn to be moved.
            while (runEnd + 1 < rows.size()) {
                const QUuid next = rows.at(runEnd + 1).key();
                bool known = false;
                for (int later = at; later < m_rows.size() && !known; ++later)
                    known = m_rows.at(later).key() == next;
                if (known)
                    break;
                ++runEnd;
            }
            beginInsertRows({}, at, runEnd);
            for (int index = at; index <= runEnd; ++index)
                m_rows.insert(index, rows.at(index));
            endInsertRows();
            // The loop's own increment then steps past the run.
            at = runEnd;
            continue;
        }
        // Qt's destination is the row to insert before. As found is greater than at, that equals
        // the final position, and the move is never the no-op Qt refuses.
        beginMoveRows({}, found, found, {}, at);
        m_rows.move(found, at);
        endMoveRows();
        if (!looksTheSame(m_rows.at(at), wantedRow)) {
            m_rows[at] = wantedRow;
            emit dataChanged(index(at), index(at));
        }
    }
}

void ItemListModel::refreshItem(const QUuid& itemId)
{
    const int at = rowOfItem(itemId);
    if (at >= 0)
        emit dataChanged(index(at), index(at));
}

void ItemListModel::setFooterHeight(int height)
{
    // Nothing is touched unless the last row is a footer, and an unchanged height sends no signal.
    if (m_rows.isEmpty() || m_rows.last().kind != RowKind::footer || m_rows.last().number == height)
        return;
    m_rows.last().number = height;
    const QModelIndex footer = index(int(m_rows.size()) - 1);
    emit dataChanged(footer, footer);
}

} // namespace pellor
