/*
 * Carries a board id through drag data. writeTo stores the id's text under one format name, and
 * readFrom looks for the same name, then parses strictly and turns a bad payload into no value.
 */
#include "model/BoardTransfer.h"

#include "model/TransferError.h"
#include "model/UuidText.h"

#include <QMimeData>

namespace pellor {

QString BoardTransfer::mimeType()
{
    return QStringLiteral("net.pellor.board-id");
}

QByteArray BoardTransfer::toData() const
{
    return uuidText(id).toUtf8();
}

BoardTransfer BoardTransfer::fromData(const QByteArray& data)
{
    // Bad UTF-8 turns into replacement characters, which no id contains.
    const auto id = parseUuid(QString::fromUtf8(data));
    if (!id)
        throw TransferError(QStringLiteral("BoardTransfer"), -1);
    return BoardTransfer{*id};
}

std::optional<BoardTransfer> BoardTransfer::tryFromData(const QByteArray& data)
{
    try {
        // Shares the strict parser, so both entry points accept the same input; only TransferError
        // is absorbed, and other exceptions pass through.
        return fromData(data);
    } catch (const TransferError&) {
        return std::nullopt;
    }
}

void BoardTransfer::writeTo(QMimeData& mime) const
{
    mime.setData(mimeType(), toData());
}

std::optional<BoardTransfer> BoardTransfer::readFrom(const QMimeData& mime)
{
    if (!mime.hasFormat(mimeType()))
        return std::nullopt;
    return tryFromData(mime.data(mimeType()));
}

} // namespace pellor
