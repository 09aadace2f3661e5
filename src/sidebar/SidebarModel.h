#pragma once

#include "sidebar/SidebarMode.h"
#include "sidebar/SidebarRow.h"

#include <QAbstractListModel>
#include <QList>

namespace pellor {

class BoardViewModel;
class SidebarBoardsViewModel;

// The sidebar's rows for the current mode, kept in step with the board
// list's entries by row insertions, moves and removals (never a reset, so
// hover, scroll and an open menu survive). Selection, highlight, sync state
// and drag hover are read from the engine and the list when asked.
class SidebarModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        RowRole,          // the SidebarRow
        NameRole,         // the board's current name
        SelectedRole,
        HighlightedRole,
        RefreshStateRole, // BoardViewModel::BoardRefreshState as int, or -1
        ShowDropHoverRole,
        GapExpandedRole,  // a dragged board hovers the gap above this row
    };

    SidebarModel(BoardViewModel& boards, SidebarBoardsViewModel& list, QObject* parent = nullptr);

    SidebarMode mode() const { return m_mode; }
    void setMode(SidebarMode mode);

    // The rows the list shows for a mode: the local group, the separator when
    // both groups have rows, then the cloud group.
    static QList<SidebarRow> rowsFor(const SidebarBoardsViewModel& list, SidebarMode mode);
    // Brings the rows to `rows` with row signals.
    void apply(const QList<SidebarRow>& rows);
    void rebuild();
    // Every row's engine-derived look may have changed.
    void refreshLooks();

    const QList<SidebarRow>& rows() const { return m_rows; }
    const SidebarRow* row(int index) const;
    // Whether any listed board is being synced, so the spinner keeps turning.
    bool hasRefreshingBoard() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int indexOfKey(const QUuid& key, SidebarRow::Kind kind, int from) const;

    BoardViewModel& m_boards;
    SidebarBoardsViewModel& m_list;
    SidebarMode m_mode = SidebarMode::active;
    QList<SidebarRow> m_rows;
};

} // namespace pellor
