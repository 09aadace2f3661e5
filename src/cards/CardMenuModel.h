#pragma once

#include "model/ItemStatus.h"

#include <QList>
#include <QString>

namespace pellor {

// What a card's context menu offers. Entries that do not apply are left out
// (not disabled), and a group that is left out leaves no divider behind.
class CardMenuModel {
public:
    enum class Action { todo, inProgress, done, archive, unarchive, improveText, edit, remove, showDetails, copyContent };

    struct Entry {
        bool isDivider = false;
        Action action = Action::copyContent;
        QString title;
        QString icon;
        bool isDestructive = false;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    struct Input {
        ItemStatus status = ItemStatus::todo;
        bool isArchived = false;
        bool isBoardActive = true;
        bool isEditing = false;
        bool canImproveText = false;
    };

    static QList<Entry> entries(const Input& input);
    // The titles with "—" for dividers; what tests and screen readers compare.
    static QStringList titles(const QList<Entry>& entries);
    static Entry entry(Action action);
};

} // namespace pellor
