#pragma once

#include "model/RemoteItem.h"
#include "model/WireDate.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

namespace pellor::bench {

// An item as the service sends it: every third one Done, the rest Todo, in
// order of `index`, each changed a second after the one before.
inline RemoteItem sampleRemoteItem(const QUuid& boardId, int index, const QUuid& author,
                                   const QString& content = QStringLiteral("Item number %1 with a little **markdown**"),
                                   qint64 revision = 1)
{
    RemoteItem item;
    item.id = QUuid::createUuid();
    item.content = content.arg(index);
    item.status = index % 3 == 0 ? QStringLiteral("DONE") : QStringLiteral("TODO");
    item.boardId = boardId;
    item.createdAt = QStringLiteral("2025-03-01T10:00:00Z");
    item.createdBy = author;
    item.author = QStringLiteral("someone@example.com");
    item.order = index;
    item.updatedAt = WireDate::format(QDateTime::fromSecsSinceEpoch(1'740'000'000 + index, Qt::UTC));
    item.revision = revision;
    return item;
}

// `count` such items by one author.
inline QList<RemoteItem> sampleRemoteItems(const QUuid& boardId, int count, const QString& content, qint64 revision)
{
    QList<RemoteItem> items;
    items.reserve(count);
    const QUuid author = QUuid::createUuid();
    for (int index = 0; index < count; ++index)
        items.append(sampleRemoteItem(boardId, index, author, content, revision));
    return items;
}

} // namespace pellor::bench
