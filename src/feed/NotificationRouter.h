#pragma once

#include "feed/NotificationItemDetails.h"
#include "model/Board.h"
#include "model/NotificationItem.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace pellor {

class AppNotifications;
class BoardViewModel;
class ModelContext;
class NotificationViewModel;
class ToastManager;

// Where a tapped notification leads: its board selected, then its item's
// status tab and a flash of the item, or, for a member who joined, the board
// settings on their Users tab. Also finds the board a notification names,
// in memory or in the store.
class NotificationRouter {
public:
    struct Dependencies {
        NotificationViewModel* feed = nullptr;
        BoardViewModel* boards = nullptr;
        ModelContext* context = nullptr;
        ToastManager* toasts = nullptr;
        AppNotifications* notifications = nullptr;
        // Closes the auxiliary windows and opens the board settings on the
        // Users tab, in front.
        std::function<void()> openBoardSettingsUsers;
    };

    explicit NotificationRouter(Dependencies dependencies);

    // The board in the engine's list, else the stored one (then added to the
    // engine's list), else none. An unreadable store counts as not found.
    std::optional<Board> lookupBoard(const QUuid& boardId) const;
    // The trimmed name of the notification's board, none when unknown or empty.
    std::optional<QString> boardName(const NotificationItem& item) const;

    // Routes the notification; false when it could not (a toast says why and
    // the popover stays open).
    QCoro::Task<bool> select(NotificationItem item, std::optional<NotificationItemDetails> details);

    static constexpr double errorToastSeconds = 4.0;

private:
    Dependencies m_deps;
};

} // namespace pellor
