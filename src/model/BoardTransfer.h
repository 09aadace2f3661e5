#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

class QMimeData;

namespace pellor {

// What travels when a board row is dragged: the board's id.
struct BoardTransfer {
    QUuid id;

    // The drag format this payload travels under.
    static QString mimeType(); // "net.pellor.board-id"

    // The id's upper-case 36-character text as UTF-8: exactly 36 bytes.
    QByteArray toData() const;

    // Exactly the 36-character form (either case) and nothing around it;
    // anything else throws TransferError ("BoardTransfer", -1).
    static BoardTransfer fromData(const QByteArray& data);
    static std::optional<BoardTransfer> tryFromData(const QByteArray& data);

    void writeTo(QMimeData& mime) const;
    // The payload of a drag, or no value when it carries none or a bad one.
    static std::optional<BoardTransfer> readFrom(const QMimeData& mime);

    friend bool operator==(const BoardTransfer&, const BoardTransfer&) = default;
};

inline size_t qHash(const BoardTransfer& transfer, size_t seed = 0)
{
    return qHash(transfer.id, seed);
}

} // namespace pellor

Q_DECLARE_METATYPE(pellor::BoardTransfer)
