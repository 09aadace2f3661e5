/*
 * Looks up a notification's item in the local store and turns its content into the text a row can
 * show. load() keeps what it found and records that it tried; previewText() and
 * isContentUnavailable() answer from that state, so load() has to run first.
 */
#include "feed/NotificationPreview.h"

#include "api/ApiError.h"
#include "persistence/LocalDataService.h"

#include <QRegularExpression>

namespace pellor {

void NotificationPreview::load(const NotificationItem& item, ModelContext& context, bool force)
{
    if (!item.itemId) {
        m_details.reset();
        m_hasAttemptedLoad = true;
        return;
    }
    // Only details that were found stop a repeat. After a miss the next call asks the store again,
    // so an item stored later is still picked up.
    if (!force && m_details)
        return;
    m_hasAttemptedLoad = true;
    m_details = fetchDetails(item, context);
}

std::optional<NotificationItemDetails> NotificationPreview::fetchDetails(const NotificationItem& item,
                                                                        ModelContext& context)
{
    if (!item.itemId)
        return std::nullopt;
    try {
        const std::optional<LocalItem> stored = LocalDataService::fetchLocalItem(*item.itemId, context);
        if (!stored)
            return std::nullopt;
        return NotificationItemDetails{stored->content, stored->status};
    } catch (const std::exception&) {
        // An unreadable store shows as a missing item.
        return std::nullopt;
    }
}

std::optional<QString> NotificationPreview::previewText(const NotificationItem& item) const
{
    if (!m_details)
        return std::nullopt;
    const QString trimmed = trimmedText(m_details->content);
    if (trimmed.isEmpty())
        return std::nullopt;
    if (item.type.kind() != NotificationType::Kind::itemAssigned)
        return trimmed;
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QString oneLine = trimmed;
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Splitting at runs of white space and joining again turns "a", two spaces, "b", a line break
    // and "c" into "a b c".
    return oneLine.split(whiteSpace, Qt::SkipEmptyParts).join(u' ');
}

bool NotificationPreview::isContentUnavailable(const NotificationItem& item) const
{
    // False before the first load, and also for a stored item with blank content, because
    // m_details is then set.
    return !previewText(item) && m_hasAttemptedLoad && !m_details && item.itemId.has_value();
}

} // namespace pellor
