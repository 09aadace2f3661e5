#pragma once

#include "model/Item.h"

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

namespace pellor {

// The rows of the item column: the revealed items of the shown tab, the
// "Loading more…" row while a page is pending, the archived section of the
// Done tab with its items, and the space left below for the composer. Rows
// are keyed by item id, so changes of the same board arrive as row inserts,
// moves, removals and data changes, never as a reset.
class ItemListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum class RowKind { item, loading, archivedHeader, archivedItem, footer };

    struct Row {
        RowKind kind = RowKind::item;
        Item item;       // item rows only
        int number = 0;  // archived header: how many are archived; footer: its height
        bool isFirst = false; // the first item row carries the column's top spacer

        QUuid key() const;
    };

    enum Role {
        KindRole = Qt::UserRole + 1,
        ItemIdRole,
        NumberRole,
        IsFirstRole,
    };

    explicit ItemListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

    const Row& row(int index) const { return m_rows.at(index); }
    const QList<Row>& rows() const { return m_rows; }
    int rowOfItem(const QUuid& itemId) const;
    QModelIndex indexOfItem(const QUuid& itemId) const;

    // Cards can be dragged only while the board is active.
    void setDragEnabled(bool enabled) { m_dragEnabled = enabled; }

    // Replaces everything (another board or tab).
    void reset(const QList<Row>& rows);
    // Brings the rows in line with `rows` through row signals.
    void apply(const QList<Row>& rows);
    // Asks the views to repaint one item's row.
    void refreshItem(const QUuid& itemId);
    // The height of the space kept below the last row, changed in place.
    void setFooterHeight(int height);

private:
    static bool looksTheSame(const Row& a, const Row& b);

    QList<Row> m_rows;
    bool m_dragEnabled = true;
};

} // namespace pellor
