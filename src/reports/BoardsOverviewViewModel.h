#pragma once

#include "model/Board.h"
#include "model/OverallBoardProgress.h"
#include "persistence/LocalStoreKey.h"
#include "persistence/SidebarEntryStorage.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <qcoro/qcorotask.h>

namespace pellor {

class BoardViewModel;
class LocalStore;
class ModelContext;

// The state behind the boards overview: which boards it shows, in the order
// the user arranged them in the sidebar, their totals, and the one-off
// fetch of the members of cloud boards that have none yet. Nothing is kept:
// every answer is worked out from the engine's boards and the saved orders
// when asked. One lives for each showing of the overview.
class BoardsOverviewViewModel : public QObject {
    Q_OBJECT

public:
    BoardsOverviewViewModel(BoardViewModel& boards, LocalStore& localStore, ModelContext& context,
                            QObject* parent = nullptr);

    // The engine's boards that are not archived, in its order.
    QList<Board> activeBoards() const;
    // The active boards as shown: this computer's boards, then the cloud
    // boards, each part in its sidebar order.
    QList<Board> orderedBoards() const;
    // The field-by-field sum of the shown boards' counts.
    OverallBoardProgress overallSummary() const;

    // One section's boards in the order of its saved layout, or when that
    // is empty its legacy order; the boards neither names follow in list
    // order. Each board is placed once, however often a list names it.
    QList<Board> applySavedOrder(const QList<Board>& section, SidebarSection which) const;
    static QList<Board> applySavedOrder(const QList<Board>& section, const QList<SidebarEntryStorage>& layout,
                                        const QList<QUuid>& legacyOrder);
    static QList<Board> applyLegacyOrder(const QList<QUuid>& order, const QList<Board>& section);

    bool isFetchingUsers() const { return m_isFetchingUsers; }
    // Loads the details of every active cloud board without members, one at
    // a time; a board whose access was revoked is removed through the
    // engine, any other failure is passed over. A second call while one
    // runs does nothing. Stops once this model is gone.
    QCoro::Task<> fetchMissingMembers();

    static constexpr const char* accessDeniedCode = "BOARD_ACCESS_DENIED";

signals:
    // The engine's boards changed: everything shown may have.
    void changed();

private:
    BoardViewModel& m_boards;
    LocalStore& m_localStore;
    ModelContext& m_context;
    bool m_isFetchingUsers = false;
};

} // namespace pellor
