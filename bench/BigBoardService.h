#pragma once

#include "support/StatefulFakeService.h"

#include "SampleRemoteItems.h"

namespace pellor::bench {

// The local fake service holding one board of `itemCount` items, shared with
// alice (token "token-a"), for a first sync that brings them all.
struct BigBoardService {
    test::StatefulFakeService service;
    QUuid boardId;

    explicit BigBoardService(int itemCount)
    {
        const QUuid alice = service.addUser(QStringLiteral("alice@example.com"), QStringLiteral("token-a"));
        boardId = service.addBoard(QStringLiteral("Big board"), alice);
        const QUuid author = QUuid::createUuid();
        for (int index = 0; index < itemCount; ++index)
            service.putItem(boardId, sampleRemoteItem(boardId, index, author));
    }
};

} // namespace pellor::bench
