/*
 * Maps item statuses to their wire text and back. The spellings stand only in itemStatusText;
 * parsing, JSON conversion and hashing all go through it, so they cannot drift apart.
 */
#include "model/ItemStatus.h"

#include "model/JsonDecodingError.h"

#include <QHashFunctions>

namespace pellor {

QString itemStatusText(ItemStatus status)
{
    switch (status) {
    case ItemStatus::todo:
        return QStringLiteral("TODO");
    case ItemStatus::inProgress:
        return QStringLiteral("IN_PROGRESS");
    case ItemStatus::done:
        return QStringLiteral("DONE");
    }
    // A new status needs a case above, since reaching this point is undefined behaviour.
    Q_UNREACHABLE();
}

std::optional<ItemStatus> itemStatusFromText(QStringView text)
{
    // A status left out of allItemStatuses could be written but never read back.
    for (const ItemStatus status : allItemStatuses()) {
        if (text == itemStatusText(status))
            return status;
    }
    return std::nullopt;
}

QJsonValue itemStatusToJson(ItemStatus status)
{
    return itemStatusText(status);
}

ItemStatus itemStatusFromJson(const QJsonValue& value)
{
    // The path stays empty because the key is not known here; a caller can add it with nestedIn.
    if (!value.isString())
        throw JsonDecodingError(QString(), QStringLiteral("expected a status string"));
    const auto status = itemStatusFromText(value.toString());
    if (!status)
        throw JsonDecodingError(QString(), QStringLiteral("unknown status \"%1\"").arg(value.toString()));
    return *status;
}

const QList<ItemStatus>& allItemStatuses()
{
    static const QList<ItemStatus> statuses{ItemStatus::todo, ItemStatus::inProgress, ItemStatus::done};
    return statuses;
}

size_t qHash(ItemStatus status, size_t seed)
{
    return ::qHash(itemStatusText(status), seed);
}

} // namespace pellor
