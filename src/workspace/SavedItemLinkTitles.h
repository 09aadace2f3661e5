#pragma once

#include "model/Board.h"
#include "model/Item.h"
#include "text/PendingLinkTitles.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace pellor {

class BoardViewModel;
class ModelContext;

// Link titles that arrive after their text was saved as an item: the page of
// an address typed last answers only once the item is on the board. Each
// title is written into the item through the engine's usual item change
// (so a cloud item syncs it), after the item's own saves have settled, and
// only where the address still stands bare in what the item says then: an
// edit, a deletion or an address typed on past it is never overwritten.
class SavedItemLinkTitles : public QObject {
    Q_OBJECT

public:
    SavedItemLinkTitles(BoardViewModel& boards, ModelContext& context, QObject* parent = nullptr);

    // The titles of `titles` go to the item `itemId`; nothing for none.
    void follow(const QUuid& itemId, const PendingLinkTitlesPtr& titles);
    // A change of the item is on its way to the engine; titles wait for it,
    // since the engine lists the change only once it is stored.
    void saveStarted(const QUuid& itemId);
    void saveFinished(const QUuid& itemId);

private:
    struct Title {
        QString linkText;
        QString markdown;
    };

    void arrived(const QUuid& itemId, const Title& title);
    void writeWaiting(const QUuid& itemId);
    // The item as the engine lists it now, with its board; none when it is
    // gone or its board is archived.
    std::optional<std::pair<Item, Board>> listed(const QUuid& itemId) const;
    QCoro::Task<> write(Item item, Board board);

    BoardViewModel& m_boards;
    ModelContext& m_context;
    QHash<QUuid, int> m_saving;
    QHash<QUuid, QList<Title>> m_waiting;
};

} // namespace pellor
