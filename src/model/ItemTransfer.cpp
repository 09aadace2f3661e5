/*
 * Carries a dragged item's id and its board's id through MIME data as a small JSON object. writeTo
 * stores the bytes that toData builds. readFrom checks the format and parses through tryFromData,
 * which turns the TransferError thrown by fromData into an empty result.
 */
#include "model/ItemTransfer.h"

#include "model/Item.h"
#include "model/TransferError.h"
#include "model/UuidText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace pellor {

namespace {

const QString domain = QStringLiteral("ItemTransfer");

} // namespace

ItemTransfer ItemTransfer::fromItem(const Item& item)
{
    return ItemTransfer{item.id, item.boardId};
}

QString ItemTransfer::mimeType()
{
    return QStringLiteral("net.pellor.item-id");
}

// The length is 11 + 36 + 17 + 36 + 2 = 102 bytes: opening, item id, middle, board id, closing.
// Nothing is escaped, since the ids hold only hex digits and hyphens.
QByteArray ItemTransfer::toData() const
{
    // Written by hand so the bytes are fixed: no spaces, this member order.
    return QByteArrayLiteral("{\"itemId\":\"") + uuidText(itemId).toUtf8()
        + QByteArrayLiteral("\",\"fromBoardId\":\"") + uuidText(fromBoardId).toUtf8()
        + QByteArrayLiteral("\"}");
}

ItemTransfer ItemTransfer::fromData(const QByteArray& data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw TransferError(QStringLiteral("QJsonParseError"), parseError.error, parseError.errorString());
    if (!document.isObject())
        throw TransferError(domain, -1);

    const QJsonObject object = document.object();
    // Looks at every member, not just the two that are used, so an extra "count": 1 is enough to
    // reject the payload.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString())
            throw TransferError(domain, -1);
    }
    if (!object.contains(QLatin1String("itemId")) || !object.contains(QLatin1String("fromBoardId")))
        throw TransferError(domain, -1);

    const auto itemId = parseUuid(object.value(QLatin1String("itemId")).toString());
    if (!itemId)
        throw TransferError(domain, -1);
    const auto fromBoardId = parseUuid(object.value(QLatin1String("fromBoardId")).toString());
    if (!fromBoardId)
        throw TransferError(domain, -1);
    return ItemTransfer{*itemId, *fromBoardId};
}

std::optional<ItemTransfer> ItemTransfer::tryFromData(const QByteArray& data)
{
    // JSON syntax errors are covered too, because fromData rethrows them as TransferError.
    try {
        return fromData(data);
    } catch (const TransferError&) {
        return std::nullopt;
    }
}

void ItemTransfer::writeTo(QMimeData& mime) const
{
    mime.setData(mimeType(), toData());
}

std::optional<ItemTransfer> ItemTransfer::readFrom(const QMimeData& mime)
{
    // Drags of another kind are turned away before any parsing.
    if (!mime.hasFormat(mimeType()))
        return std::nullopt;
    return tryFromData(mime.data(mimeType()));
}

} // namespace pellor
