#include "workspace/WorkspaceViewModel.h"

#include "boards/ItemWorld.h"
#include "text/PendingLinkTitles.h"

#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

const QString address = QStringLiteral("https://example.org/submit/now");
const QString titled = QStringLiteral("[Submit Now](https://example.org/submit/now)");

} // namespace

// A title whose page answers after its text was saved as an item goes into
// the item through the engine, on top of whatever the item says by then.
class SavedItemLinkTitlesTest : public QObject {
    Q_OBJECT

private slots:
    void titleReachesTheSavedItem_data()
    {
        QTest::addColumn<bool>("cloud");
        // What happens between the save and the page's answer: "edit:<text>"
        // saves that text (and waits for it to be listed), "editing:<text>"
        // starts saving it as the answer comes, "delete" deletes the item,
        // "early" has the page answer before the new item is stored.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("expected"); // the item's text at the end; empty: the item is gone

        for (const bool cloud : {false, true}) {
            const QByteArray board = cloud ? "cloud board, " : "local board, ";
            QTest::newRow(board + "nothing") << cloud << QString() << "Submit " + titled;
            QTest::newRow(board + "edited, address kept")
                << cloud << "edit:Submit " + address + " today" << "Submit " + titled + " today";
            QTest::newRow(board + "edited, address gone") << cloud << "edit:Submit it" << "Submit it";
            QTest::newRow(board + "typed on past the address")
                << cloud << "edit:Submit " + address + "/later" << "Submit " + address + "/later";
            QTest::newRow(board + "titled by hand")
                << cloud << "edit:Submit [Mine](" + address + ")" << "Submit [Mine](" + address + ")";
            QTest::newRow(board + "deleted") << cloud << "delete" << QString();
        }
        // Only a cloud board's add waits for an answer, and only a cloud
        // board's edit is on its way for a while.
        QTest::newRow("cloud board, page answers before the add is stored") << true << "early" << "Submit " + titled;
        QTest::newRow("cloud board, page answers while an edit is being saved")
            << true << "editing:Submit " + address + " today" << "Submit " + titled + " today";
    }
    void titleReachesTheSavedItem()
    {
        QFETCH(bool, cloud);
        QFETCH(QString, meanwhile);
        QFETCH(QString, expected);
        ItemWorld world;
        QCoro::waitFor(world.vm().selectBoard(world.board(cloud), world.context()));
        WorkspaceViewModel::Timing timing;
        timing.highlightMs = 60'000;
        WorkspaceViewModel workspace(world.vm(), world.context(), *world.harness->settings, timing);
        const auto titles = std::make_shared<PendingLinkTitles>();
        const auto answer = [&] { titles->answer(address, titled); };

        workspace.submitNewItem(QStringLiteral("Submit ") + address, titles);
        if (meanwhile == u"early")
            answer();
        QTRY_VERIFY(workspace.highlightedItemId());
        const QUuid id = *workspace.highlightedItemId();
        const QUuid boardId = world.boardId(cloud);
        QVERIFY(world.listed(boardId, id));

        if (meanwhile.startsWith(u"edit")) {
            Item edited = *world.listed(boardId, id);
            edited.content = meanwhile.mid(meanwhile.indexOf(u':') + 1);
            workspace.updateItem(edited);
            if (meanwhile.startsWith(u"editing:"))
                answer(); // the edit is still on its way to the service
            else
                QTRY_COMPARE(world.listed(boardId, id)->content, edited.content);
        } else if (meanwhile == u"delete") {
            workspace.deleteItem(*world.listed(boardId, id));
            QTRY_VERIFY(!world.listed(boardId, id));
        }
        if (meanwhile.isEmpty() || meanwhile.startsWith(u"edit:") || meanwhile == u"delete")
            answer();

        if (expected.isEmpty()) {
            QTest::qWait(100);
            QVERIFY(!world.listed(boardId, id));
            QVERIFY(!world.stored(id));
            return;
        }
        QTRY_COMPARE(world.listed(boardId, id)->content, expected);
        QCOMPARE(world.stored(id)->content, expected);
        if (cloud) {
            // Synced through the usual change: the service holds it too.
            QTRY_VERIFY(world.stored(id)->didSync);
            QCOMPARE(world.service.item(boardId, id)->content, expected);
        }
        // Nothing is written twice: a title that no longer fits changes nothing.
        QTest::qWait(50);
        QCOMPARE(world.listed(boardId, id)->content, expected);
    }
};

QTEST_MAIN(SavedItemLinkTitlesTest)
#include "SavedItemLinkTitlesTest.moc"
