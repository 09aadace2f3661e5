#include "TwoComputers.h"
#include "support/TaskOutcome.h"

#include "model/UuidText.h"
#include "model/WireDate.h"

#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <memory>
#include <utility>

using namespace pellor;
using namespace pellor::test;

// Another member moves an item Alice changed offline, or deletes it: her
// board's sync finds it gone, and her other cloud boards are asked where it
// went. With 50 boards of 1,000 items, that is one ordinary request per other
// board, once, and afterwards only the boards that did not answer; the change
// follows the item wherever it is found, and is dropped with a word only once
// every board has answered without it.
class ItemSearchTest : public QObject {
    Q_OBJECT

private:
    static constexpr int boardCount = 50;
    static constexpr int itemsPerBoard = 1'000;
    static constexpr int archivedBoard = boardCount - 1;

    struct Exchanges {
        int requests = 0;
        int whole = 0; // asked with checkpoint 0: every item of the board
        QHash<QString, int> perBoard; // by path
    };

    StatefulFakeService m_service;
    QList<QUuid> m_boards; // the first is where the items start
    Computer m_alice;

    QUuid home() const { return m_boards.first(); }
    BoardViewModel& vm() { return m_alice.vm(); }
    ModelContext& context() { return m_alice.context(); }

    QString syncPath(const QUuid& boardId) const
    {
        return QStringLiteral("/api/boards/%1/sync").arg(uuidText(boardId));
    }

    // Alice's sync of a board, with the sync requests it made.
    Exchanges sync(const QUuid& boardId)
    {
        m_service.http().clearRequests();
        if (!m_alice.sync(boardId))
            qWarning("the sync of a board failed");
        Exchanges exchanges;
        for (const RecordedRequest& request : m_service.http().requests()) {
            if (request.method != "POST" || !request.path.endsWith(QStringLiteral("/sync")))
                continue;
            ++exchanges.requests;
            ++exchanges.perBoard[request.path];
            if (request.json().object().value(QStringLiteral("checkpoint")).toInteger() == 0)
                ++exchanges.whole;
        }
        return exchanges;
    }

    void failNextSync(const QUuid& boardId)
    {
        m_service.failNext("POST", syncPath(boardId),
                           ScriptedResponse::json(500, QJsonObject{{QStringLiteral("code"), QStringLiteral("SERVER_ERROR")},
                                                                   {QStringLiteral("message"), QStringLiteral("Busy")}}));
    }

    // Each board asked once at most; the one that holds the item may be
    // asked twice, the second time with the change kept there.
    static bool askedOnceEach(const Exchanges& exchanges, const QString& holdingBoardPath)
    {
        for (auto asked = exchanges.perBoard.cbegin(); asked != exchanges.perBoard.cend(); ++asked) {
            if (asked.value() > (asked.key() == holdingBoardPath ? 2 : 1)) {
                qWarning() << asked.key() << "asked" << asked.value() << "times";
                return false;
            }
        }
        return true;
    }

    // An item on Alice's first board, synced, that she then edits offline.
    Item itemEditedOffline(const QString& content)
    {
        const Item added = Item::makeNew(content, ItemStatus::todo, 0, home(), std::nullopt, nullptr);
        QCoro::waitFor(vm().addItem(added, *vm().board(home()), context()));
        Item edited = m_alice.item(home(), added.id);
        edited.content = content + QStringLiteral(" today");
        m_service.setOffline(m_alice.token, true);
        QCoro::waitFor(vm().updateItem(edited, *vm().board(home()), context()));
        m_service.setOffline(m_alice.token, false);
        return edited;
    }

    // What another member's move does on the service: the item leaves one
    // board, keeping its id, and joins another.
    void moveOnService(const QUuid& itemId, const QUuid& from, const QUuid& to)
    {
        const RemoteItem copy = *m_service.item(from, itemId);
        m_service.deleteItem(from, itemId);
        m_service.putItem(to, copy);
    }

    QString toast() const { return m_alice.harness->toastText(); }

    // The change followed the item: kept on the board it went to, here and
    // on the service, and said to nobody as lost.
    void verifyKeptOn(const QUuid& boardId, const QUuid& itemId, const QString& content)
    {
        const std::optional<LocalItem> stored = m_alice.stored(itemId);
        QVERIFY(stored.has_value());
        QCOMPARE(stored->boardId, boardId);
        QVERIFY(stored->didSync);
        QCOMPARE(m_service.item(boardId, itemId)->content, content);
        QVERIFY(m_alice.listed(boardId, itemId).has_value());
        QVERIFY(!m_alice.listed(home(), itemId).has_value());
        QVERIFY(!toast().contains(QStringLiteral("another computer")));
    }

private slots:
    void initTestCase()
    {
        m_alice.token = QStringLiteral("token-a");
        const QUuid alice = m_service.addUser(QStringLiteral("alice@example.com"), m_alice.token);
        const QUuid author = QUuid::createUuid();
        for (int board = 0; board < boardCount; ++board) {
            const QUuid boardId = m_service.addBoard(QStringLiteral("Board %1").arg(board), alice);
            m_boards.append(boardId);
            for (int index = 0; index < itemsPerBoard; ++index) {
                RemoteItem item;
                item.id = QUuid::createUuid();
                item.content = QStringLiteral("Item number %1 with a little **markdown**").arg(index);
                item.status = index % 3 == 0 ? QStringLiteral("DONE") : QStringLiteral("TODO");
                item.createdAt = QStringLiteral("2025-03-01T10:00:00Z");
                item.createdBy = author;
                item.author = QStringLiteral("someone@example.com");
                item.order = index;
                item.updatedAt = WireDate::format(QDateTime::fromSecsSinceEpoch(1'740'000'000 + index, Qt::UTC));
                m_service.putItem(boardId, item);
            }
        }
        // Items can be dropped on an archived board too: it is asked like the others.
        m_service.setBoardActive(m_boards.at(archivedBoard), false);

        m_alice.harness = std::make_unique<EngineHarness>(m_service.baseUrl(), m_alice.token);
        QVERIFY(QCoro::waitFor(vm().refreshAllBoards(context(), false)));
        for (const QUuid& boardId : std::as_const(m_boards))
            QCOMPARE(sync(boardId).requests, 1);
        QCOMPARE(m_alice.harness->storedItems(m_boards.at(7)).size(), itemsPerBoard);
        QVERIFY(!vm().board(m_boards.at(archivedBoard))->isActive);
    }

    // `goesTo`: the board the item is moved to, or -1 for a deletion.
    // `failing`: a board whose sync fails on the first `failures` syncs.
    // `restartAfter`: the engine restarts after that many syncs (-1: never).
    // `requests`: the sync requests of each of Alice's syncs of her first
    // board, with the searches they make, until the change is settled. Once
    // found, no further board is asked: where the item is found, that is at
    // most the number given.
    void onlyBoardsThatHaveNotAnsweredAreAsked_data()
    {
        QTest::addColumn<int>("goesTo");
        QTest::addColumn<int>("failing");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("restartAfter");
        QTest::addColumn<QList<int>>("requests");
        // Found: its board's sync keeps the change and uploads it at once.
        QTest::newRow("moved to another board") << 30 << -1 << 0 << -1 << QList<int>{boardCount + 1};
        QTest::newRow("moved to an archived board") << archivedBoard << -1 << 0 << -1 << QList<int>{boardCount + 1};
        QTest::newRow("deleted") << -1 << -1 << 0 << -1 << QList<int>{boardCount};
        QTest::newRow("deleted, a board fails once") << -1 << 12 << 1 << -1 << QList<int>{boardCount, 2};
        QTest::newRow("deleted, a board fails twice") << -1 << 12 << 2 << -1 << QList<int>{boardCount, 2, 2};
        QTest::newRow("moved to a board that fails once") << 12 << 12 << 1 << -1 << QList<int>{boardCount, 3};
        QTest::newRow("moved to another board, a board fails once") << 30 << 12 << 1 << -1 << QList<int>{boardCount + 1};
        // Nothing of the search outlives the engine: it starts over, once.
        QTest::newRow("deleted, a board fails, restart")
            << -1 << 12 << 1 << 1 << QList<int>{boardCount, boardCount};
    }

    void onlyBoardsThatHaveNotAnsweredAreAsked()
    {
        QFETCH(int, goesTo);
        QFETCH(int, failing);
        QFETCH(int, failures);
        QFETCH(int, restartAfter);
        QFETCH(QList<int>, requests);

        static int itemNumber = 0;
        const Item edited = itemEditedOffline(QStringLiteral("water fern %1").arg(++itemNumber));
        QVERIFY(!m_alice.stored(edited.id)->didSync);
        if (goesTo >= 0)
            moveOnService(edited.id, home(), m_boards.at(goesTo));
        else
            m_service.deleteItem(home(), edited.id);

        for (qsizetype round = 0; round < requests.size(); ++round) {
            if (failing >= 0 && round < failures)
                failNextSync(m_boards.at(failing));
            m_alice.harness->toasts.dismiss();
            const Exchanges exchanges = sync(home());
            QCOMPARE(exchanges.whole, 0);
            QVERIFY(askedOnceEach(exchanges, goesTo >= 0 ? syncPath(m_boards.at(goesTo)) : QString()));
            if (goesTo >= 0 && round + 1 == requests.size())
                QVERIFY2(exchanges.requests <= requests.at(round), qPrintable(QString::number(exchanges.requests)));
            else
                QCOMPARE(exchanges.requests, requests.at(round));
            if (round == restartAfter - 1) {
                m_alice.restart();
            }
            if (round + 1 == requests.size())
                break;
            // Not settled yet: the change waits on the board it left.
            const std::optional<LocalItem> waiting = m_alice.stored(edited.id);
            QVERIFY(waiting.has_value());
            QCOMPARE(waiting->boardId, home());
            QCOMPARE(waiting->content, edited.content);
            QVERIFY(!toast().contains(QStringLiteral("another computer")));
        }

        if (goesTo >= 0) {
            verifyKeptOn(m_boards.at(goesTo), edited.id, edited.content);
            return;
        }
        QVERIFY(!m_alice.stored(edited.id).has_value());
        QVERIFY(!m_alice.listed(home(), edited.id).has_value());
        QCOMPARE(toast(), QStringLiteral("\u201C%1\u201D was deleted on another computer, so your change to it "
                                         "was not kept.")
                              .arg(edited.content));
    }

    // The item goes to a board that fails to answer, and on from there to a
    // board that has answered without it already: the failing board's answer
    // says the item left it, so the boards are asked again, and it is found.
    void anItemMovedOnFromAnUnansweredBoardIsFollowed()
    {
        const QUuid failing = m_boards.at(12);
        const QUuid target = m_boards.at(5);
        const Item edited = itemEditedOffline(QStringLiteral("fold shirts"));
        moveOnService(edited.id, home(), failing);

        failNextSync(failing);
        QCOMPARE(sync(home()).requests, boardCount);
        QVERIFY(m_alice.stored(edited.id).has_value());
        moveOnService(edited.id, failing, target);

        const Exchanges exchanges = sync(home());
        QCOMPARE(exchanges.whole, 0);
        QVERIFY(askedOnceEach(exchanges, syncPath(target)));
        verifyKeptOn(target, edited.id, edited.content);
    }

    // A board's sync brings the moved item while the row is being changed
    // here, so the row stays where it was; the board's next ordinary answer
    // still brings it, and the change follows it there.
    void anArrivalLeftAsideComesInTheBoardsNextAnswer()
    {
        const QUuid target = m_boards.at(21);
        const Item edited = itemEditedOffline(QStringLiteral("mend fence"));
        moveOnService(edited.id, home(), target);

        // Alice edits the item again, offline, while the target's answer is
        // on its way; the answer comes once the edit is done.
        Item again = edited;
        again.content = QStringLiteral("mend fence and gate");
        std::optional<QCoro::Task<>> edit;
        m_service.holdNextAnswer("POST", syncPath(target));
        m_service.setSyncHook([&](const QUuid& boardId) {
            if (boardId != target || edit)
                return;
            m_service.setOffline(m_alice.token, true);
            edit.emplace([](ItemSearchTest* test, Item again) -> QCoro::Task<> {
                co_await test->vm().updateItem(again, *test->vm().board(test->home()), test->context());
                test->m_service.releaseHeldAnswers();
            }(this, again));
        });
        QCOMPARE(sync(target).requests, 1);
        m_service.setSyncHook({});
        QVERIFY(edit.has_value());
        QCoro::waitFor(std::move(*edit));
        m_service.setOffline(m_alice.token, false);
        QCOMPARE(m_alice.stored(edited.id)->boardId, home());
        QCOMPARE(m_alice.stored(edited.id)->content, again.content);

        const Exchanges exchanges = sync(home());
        QCOMPARE(exchanges.whole, 0);
        QVERIFY(askedOnceEach(exchanges, syncPath(target)));
        verifyKeptOn(target, edited.id, again.content);
    }
};

QTEST_GUILESS_MAIN(ItemSearchTest)
#include "ItemSearchTest.moc"
