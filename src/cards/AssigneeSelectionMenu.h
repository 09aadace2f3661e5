#pragma once

#include "model/BoardUser.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace pellor {

class AssigneeRow;

// The list of board members to pick one from, shared by the card's assignee
// popover and the workspace's assignee filter. It keeps no choice of its own:
// the caller passes the current one in and hears each click.
class AssigneeSelectionMenu : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QList<BoardUser> users; // shown in this order
        std::optional<QUuid> selectedUserId;
        std::optional<QUuid> currentUserId;
        bool showsCurrentUserTag = false;
        bool showsUnassignedOption = false;
        bool isUnassignedSelected = false;
        std::function<void()> onSelectUnassigned; // may be empty: the click then does nothing
        std::function<void(const QUuid& userId)> onSelect;
        std::function<QString(const BoardUser&)> displayName;
        QString emptyMessage;
    };

    // `header` (owned by the menu) is shown above the list only when `hasHeader`.
    AssigneeSelectionMenu(Config config, QWidget* header, bool hasHeader, QWidget* parent = nullptr);

    // The list area's height for `rows` rows: six show at once, more scroll.
    static int listHeight(int rows);

    QList<AssigneeRow*> rows() const { return m_rows; }
    QScrollArea* listArea() const { return m_list; }
    QWidget* header() const { return m_header; }
    bool showsEmptyMessage() const { return m_list == nullptr; }

    static constexpr int minimumWidth = 220;

private:
    Config m_config;
    QWidget* m_header = nullptr;
    QScrollArea* m_list = nullptr;
    QList<AssigneeRow*> m_rows;
};

} // namespace pellor
