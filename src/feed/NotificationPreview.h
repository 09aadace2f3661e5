#pragma once

#include "feed/NotificationItemDetails.h"
#include "model/NotificationItem.h"

#include <QString>

#include <optional>

namespace pellor {

class ModelContext;

// The item part of a notification row: the stored item's details, loaded once
// per item id, and the preview text made of them.
class NotificationPreview {
public:
    // Loads the details unless they are already held for this item (or `force`).
    void load(const NotificationItem& item, ModelContext& context, bool force = false);

    const std::optional<NotificationItemDetails>& details() const { return m_details; }
    bool hasAttemptedLoad() const { return m_hasAttemptedLoad; }

    // An assigned item's text on one line with single spaces; any other
    // type's text trimmed, markdown and all; none for blank or unknown text.
    std::optional<QString> previewText(const NotificationItem& item) const;
    // The notification names an item that is not stored here.
    bool isContentUnavailable(const NotificationItem& item) const;

    // The stored item with the notification's id, if any.
    static std::optional<NotificationItemDetails> fetchDetails(const NotificationItem& item, ModelContext& context);

private:
    std::optional<NotificationItemDetails> m_details;
    bool m_hasAttemptedLoad = false;
};

} // namespace pellor
