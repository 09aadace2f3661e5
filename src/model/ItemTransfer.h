#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

class QMimeData;

namespace pellor {

struct Item;

// What travels when an item card is dragged: the item and the board holding it.
struct ItemTransfer {
    QUuid itemId;
    QUuid fromBoardId;

    static ItemTransfer fromItem(const Item& item);

    // The drag format this payload travels under.
    static QString mimeType(); // "net.pellor.item-id"

    // Compact JSON with the two upper-case ids as strings: 102 bytes.
    QByteArray toData() const;

    // A JSON object whose values are all strings, with "itemId" and
    // "fromBoardId" holding ids; other string members are ignored. Bytes that
    // are not JSON throw the parser's error (domain "QJsonParseError");
    // anything else wrong throws TransferError ("ItemTransfer", -1).
    static ItemTransfer fromData(const QByteArray& data);
    static std::optional<ItemTransfer> tryFromData(const QByteArray& data);

    void writeTo(QMimeData& mime) const;
    // The payload of a drag, or no value when it carries none or a bad one.
    static std::optional<ItemTransfer> readFrom(const QMimeData& mime);

    friend bool operator==(const ItemTransfer&, const ItemTransfer&) = default;
};

inline size_t qHash(const ItemTransfer& transfer, size_t seed = 0)
{
    return qHashMulti(seed, transfer.itemId, transfer.fromBoardId);
}

} // namespace pellor

Q_DECLARE_METATYPE(pellor::ItemTransfer)
