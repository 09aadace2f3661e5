#pragma once

#include "persistence/AppAppearance.h"
#include "persistence/SidebarEntryStorage.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

// A typed settings key: the name it is stored under and the value a read
// gives when nothing usable is stored.
template <typename T>
struct LocalStoreKey {
    using Value = T;
    QString name;
    T defaultValue;
};

// The sidebar keeps one layout for the boards on this computer and one for
// the cloud boards.
enum class SidebarSection {
    local,
    remote,
};

// Every key the app uses, so their names and defaults live in one place.
struct LocalStoreKeys {
    static LocalStoreKey<std::optional<QUuid>> selectedBoardId();
    static LocalStoreKey<QSet<QUuid>> highlightedBoards();
    static LocalStoreKey<std::optional<QUuid>> quickCaptureBoardId();
    // The account whose cloud boards this computer holds; none once they are cleared.
    static LocalStoreKey<std::optional<QUuid>> cloudDataUserId();
    static LocalStoreKey<bool> archivedCollapsed();
    static LocalStoreKey<qint64> inviteButtonTapCount();
    static LocalStoreKey<AppAppearance> appearanceSelection();

    // "checkpoint." + the board identifier's upper-case text.
    static QString checkpointPrefix();
    static LocalStoreKey<std::optional<qint64>> checkpoint(const QUuid& boardId);

    // "sidebar.layout.local" / "sidebar.layout.remote".
    static LocalStoreKey<QList<SidebarEntryStorage>> sidebarLayout(SidebarSection section);
    // The older form of a section's order, "board.order.local" / "board.order.remote"; only read.
    static LocalStoreKey<QList<QUuid>> legacyBoardOrder(SidebarSection section);

    static QString sectionName(SidebarSection section);
};

} // namespace pellor
