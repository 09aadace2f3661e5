#pragma once

// The board settings over a signed-in engine and a service that keeps state
// (see ItemWorld: the cloud board "Team" owned by alice, the local board
// "Notes"), with the owner notice's resets held back until a test runs them.

#include "boards/ItemWorld.h"
#include "settings/BoardSettingsModel.h"

#include <functional>
#include <memory>

namespace pellor::test {

struct SettingsWorld : ItemWorld {
    std::optional<QUuid> signedIn;
    QList<std::function<void()>> pendingResets;
    QList<int> resetDelays;

    SettingsWorld() { signedIn = alice; }

    std::unique_ptr<BoardSettingsModel> makeModel(BoardSettingsTab initialTab = BoardSettingsTab::general)
    {
        BoardSettingsModel::Dependencies deps;
        deps.boards = &vm();
        deps.context = &context();
        deps.currentUserId = [this] { return signedIn; };
        deps.schedule = [this](int milliseconds, std::function<void()> due) {
            resetDelays.append(milliseconds);
            pendingResets.append(std::move(due));
        };
        return std::make_unique<BoardSettingsModel>(std::move(deps), initialTab);
    }

    void select(const QUuid& boardId) { vm().setSelectedBoard(*vm().board(boardId)); }

    // A cloud board of bob's on which alice is an editor, listed here.
    QUuid sharedBoard(const QUuid& bob, const QString& name = QStringLiteral("Shared"))
    {
        const QUuid shared = service.addBoard(name, bob);
        service.addMember(shared, alice, BoardRole::editor());
        QCoro::waitFor(vm().refreshAllBoards(context(), false));
        return shared;
    }

    // Bob, an editor of "Team" besides its owner alice.
    QUuid addBobToTeam()
    {
        const QUuid bob = service.addUser(QStringLiteral("bob@example.com"), QStringLiteral("token-b"));
        service.addMember(cloudId, bob);
        return bob;
    }

    // A model showing `boardId` that has come on screen and loaded its details.
    std::unique_ptr<BoardSettingsModel> showLoaded(const QUuid& boardId)
    {
        select(boardId);
        auto model = makeModel();
        model->appear();
        if (!QTest::qWaitFor([&] { return !model->isRefreshingBoardDetails(); }, 20000))
            qWarning("the board's details did not load");
        return model;
    }

    QString boardPath(const QUuid& boardId) const { return QStringLiteral("/api/boards/") + uuidText(boardId); }
};

} // namespace pellor::test
