#pragma once

#include "persistence/LocalBoard.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContainer.h"
#include "support/ScratchFolder.h"

#include "model/Board.h"

#include <QDateTime>
#include <QUuid>

#include <memory>

namespace pellor::test {

// A store file in a temporary folder holding one cloud board, "Team": for the
// tests of what a sync writes into the store.
class TeamBoardStore {
public:
    TeamBoardStore()
        : m_container(std::make_unique<ModelContainer>(m_dir.filePath(QStringLiteral("default.store"))))
    {
        const Board board = Board::makeNew(QStringLiteral("Team"), true);
        m_boardId = board.id;
        context().insert(LocalBoard::fromBoard(board));
    }

    ModelContext& context() { return m_container->mainContext(); }
    const QString& path() const { return m_container->path(); }
    const QUuid& boardId() const { return m_boardId; }

    // Stores an item on the board, as it would stand after a sync (`didSync`)
    // or a change made here.
    LocalItem storeItem(const QString& content, bool didSync, qint64 revision)
    {
        LocalItem item;
        item.id = QUuid::createUuid();
        item.content = content;
        item.boardId = m_boardId;
        item.createdBy = QUuid::createUuid();
        item.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        item.updatedAt = item.createdAt;
        item.revision = revision;
        item.didSync = didSync;
        context().insert(item);
        return item;
    }

private:
    ScratchFolder m_dir;
    std::unique_ptr<ModelContainer> m_container;
    QUuid m_boardId;
};

} // namespace pellor::test
