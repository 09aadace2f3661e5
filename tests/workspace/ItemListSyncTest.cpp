#include "workspace/ItemColumnViewModel.h"
#include "workspace/ItemListModel.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"
#include "workspace/WorkspaceViewModel.h"

#include "cards/ItemCardDelegate.h"
#include "cards/ItemCardViewModel.h"

#include "boards/EngineHarness.h"
#include "model/WireDate.h"
#include "persistence/AppNotifications.h"
#include "support/StatefulFakeService.h"
#include "text/RenderedText.h"
#include "ui/Animations.h"
#include "ui/RowMeasurer.h"

#include <QApplication>
#include <QCursor>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace pellor;
using namespace pellor::test;

namespace {

const QStringList wireStatuses{QStringLiteral("TODO"), QStringLiteral("IN_PROGRESS"), QStringLiteral("DONE")};

// Texts of every length a card shows: one line, a few, and more than a
// collapsed card holds.
QString textOfLength(int serial, int kind)
{
    const QString words = QStringLiteral("pick up the **groceries**, call the plumber about the kitchen tap and ");
    switch (kind % 4) {
    case 0:
        return QStringLiteral("Item %1").arg(serial);
    case 1:
        return QStringLiteral("Item %1: ").arg(serial) + words;
    case 2:
        return QStringLiteral("Item %1: ").arg(serial) + words.repeated(3);
    default:
        return QStringLiteral("Item %1:\n- ").arg(serial) + words.repeated(2) + QStringLiteral("\n- ") + words.repeated(4);
    }
}

// A cloud board of 160 items on a service that keeps state, synced once and
// shown in the workspace view, in its In Progress tab.
struct BoardShown {
    StatefulFakeService service;
    QUuid boardId;
    QList<RemoteItem> items;
    std::unique_ptr<EngineHarness> harness;
    AppNotifications notifications;
    int clock = 0;

    // `synced`: the board's items are on this computer already, and the
    // board is selected; else the board is only known, never synced.
    explicit BoardShown(bool synced = true)
    {
        const QUuid alice = service.addUser(QStringLiteral("alice@example.com"), QStringLiteral("token-a"));
        boardId = service.addBoard(QStringLiteral("Team"), alice);
        for (int serial = 0; serial < 160; ++serial) {
            RemoteItem item;
            item.id = QUuid::createUuid();
            item.content = textOfLength(serial, serial);
            item.status = wireStatuses.at(serial % 3);
            item.boardId = boardId;
            item.createdAt = WireDate::format(QDateTime::fromSecsSinceEpoch(1'740'000'000, Qt::UTC));
            item.createdBy = alice;
            item.order = serial;
            stamp(item);
            service.putItem(boardId, item);
            items.append(item);
        }
        harness = std::make_unique<EngineHarness>(service.baseUrl(), QStringLiteral("token-a"));
        QVERIFY(QCoro::waitFor(vm().refreshAllBoards(harness->context(), false)));
        if (!synced)
            return;
        QVERIFY(QCoro::waitFor(vm().syncBoard(*vm().board(boardId), harness->context(), false)));
        QCoro::waitFor(vm().selectBoard(*vm().board(boardId), harness->context()));
    }

    BoardViewModel& vm() { return harness->vm(); }

    // A later update time than any before, so the item moves up its column.
    void stamp(RemoteItem& item) { item.updatedAt = WireDate::format(QDateTime::fromSecsSinceEpoch(1'750'000'000 + ++clock, Qt::UTC)); }

    static bool isDeletedThere(int index) { return index % 16 == 5; }
    static bool isEditedThere(int index) { return index % 5 != 0; }
    static bool changesStatusThere(int index) { return isEditedThere(index) && index % 4 == 0; }
    // Whether the item stays in its column through the other computer's changes.
    bool staysInItsColumn(const QUuid& id) const
    {
        for (int index = 0; index < items.size(); ++index) {
            if (items.at(index).id == id)
                return !isDeletedThere(index) && !changesStatusThere(index);
        }
        return false;
    }

    // Another member's changes: most items edited (their texts grow or
    // shrink, a quarter change status), some deleted, some added.
    void changeOnAnotherComputer()
    {
        QList<RemoteItem> kept;
        for (int index = 0; index < items.size(); ++index) {
            RemoteItem item = items.at(index);
            if (isDeletedThere(index)) {
                service.deleteItem(boardId, item.id);
                continue;
            }
            if (isEditedThere(index)) {
                item.content = textOfLength(index, index + 1 + index % 3);
                if (changesStatusThere(index))
                    item.status = wireStatuses.at((wireStatuses.indexOf(item.status) + 1) % 3);
                stamp(item);
                service.putItem(boardId, item);
            }
            kept.append(item);
        }
        for (int serial = 0; serial < 12; ++serial) {
            RemoteItem item = kept.first();
            item.id = QUuid::createUuid();
            item.content = textOfLength(500 + serial, serial);
            item.status = QStringLiteral("IN_PROGRESS");
            stamp(item);
            service.putItem(boardId, item);
            kept.append(item);
        }
        items = kept;
    }
};

// The workspace view of the selected board, as the window shows it.
struct WorkspaceShown {
    std::unique_ptr<WorkspaceViewModel> workspace;
    std::unique_ptr<MainContentView> view;

    explicit WorkspaceShown(BoardShown& board)
    {
        WorkspaceViewModel::Timing timing;
        timing.pageDelayMs = 0;
        workspace = std::make_unique<WorkspaceViewModel>(board.vm(), board.harness->context(), *board.harness->settings, timing);
        view = std::make_unique<MainContentView>(*workspace, &board.notifications, MainContentView::Actions{});
        view->resize(760, 620);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        waitUntilEveryRowShows();
    }

    ItemListView& list() const { return *view->itemList(); }

    // Every page revealed and every row measured.
    void waitUntilEveryRowShows()
    {
        ItemColumnViewModel& column = workspace->column();
        QTRY_VERIFY(column.visibleItemCount() == column.activeItems().size() && !column.isLoadingMore()
                    && list().rowHeights().isSettled());
    }

    struct Row {
        ItemListModel::RowKind kind;
        QUuid key;
        QString content;
        int height;
        friend bool operator==(const Row&, const Row&) = default;
    };
    QList<Row> rows() const
    {
        QList<Row> rows;
        const ItemListModel& model = list().listModel();
        for (int row = 0; row < model.rowCount(); ++row) {
            const ItemListModel::Row& shown = model.row(row);
            rows.append({shown.kind, shown.key(), shown.item.content, list().visualRect(model.index(row)).height()});
        }
        return rows;
    }

    // The item rows in sight with where they stand.
    QList<std::pair<QUuid, QRect>> rowsInSight() const
    {
        QList<std::pair<QUuid, QRect>> inSight;
        const ItemListModel& model = list().listModel();
        for (int row = 0; row < model.rowCount(); ++row) {
            const QRect rect = list().visualRect(model.index(row));
            if (model.row(row).kind == ItemListModel::RowKind::item && rect.intersects(list().viewport()->rect()))
                inSight.append({model.row(row).key(), rect});
        }
        return inSight;
    }

    // Every card is as tall as its text needs at the width it is shown, cut
    // to a collapsed card's height when longer (none is open here).
    void checkEveryCardFitsItsText() const
    {
        const ItemListModel& model = list().listModel();
        for (int row = 0; row < model.rowCount(); ++row) {
            const ItemListModel::Row& shown = model.row(row);
            if (shown.kind != ItemListModel::RowKind::item)
                continue;
            const QRect card = list().cardRectOf(shown.item.id);
            RenderedText text;
            text.setTheme(RenderedText::paletteTheme());
            text.setContent(shown.item.content, {});
            const int needed = text.heightForWidth(card.width() - 2 * ItemCardDelegate::paddingX);
            QCOMPARE(card.height(), (needed > 93 ? 92 : needed) + 2 * ItemCardDelegate::paddingY);
        }
    }

    std::optional<QUuid> cardUnder(const QPoint& point) const
    {
        const QModelIndex index = list().indexAt(point);
        if (!index.isValid())
            return std::nullopt;
        const QUuid id = list().listModel().row(index.row()).key();
        return list().cardRectOf(id).contains(point) ? std::optional<QUuid>(id) : std::nullopt;
    }
};

} // namespace

// A sync that brings many changes updates the rows where they are: after it
// the list shows exactly what a fresh load of the board shows, nothing in
// sight jumps while the rows out of sight are measured, and the pointer's
// card and the current card stay what they are.
class ItemListSyncTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Animations::setEnabled(false); }

    void bigSyncShowsWhatAFreshLoadShows()
    {
        BoardShown board;
        WorkspaceShown shown(board);
        ItemListView& list = shown.list();
        QWidget* viewport = list.viewport();
        QApplication::setActiveWindow(shown.view.get());

        // Down the column by wheel steps; the pointer rests on a card there.
        const QPoint pointer(viewport->width() / 2, viewport->height() / 3);
        QCursor::setPos(viewport->mapToGlobal(pointer));
        for (int step = 0; step < 30; ++step) {
            QWheelEvent wheel(pointer, viewport->mapToGlobal(pointer), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        }
        QVERIFY(list.verticalScrollBar()->value() > 0);
        QVERIFY(shown.cardUnder(pointer));
        QCOMPARE(shown.workspace->column().hoveredItemId(), shown.cardUnder(pointer));
        // A short card in sight that stays in this column is the current one,
        // as after a click on it (a click on a short card opens nothing).
        std::optional<QUuid> current;
        for (const auto& [id, rect] : shown.rowsInSight()) {
            if (board.staysInItsColumn(id) && shown.workspace->cards().state(id).contentHeight <= 93
                && viewport->rect().contains(rect.center())) {
                QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.center());
                current = id;
                break;
            }
        }
        QVERIFY(current);
        QCOMPARE(list.listModel().row(list.currentIndex().row()).key(), *current);

        board.changeOnAnotherComputer();
        // What is in sight the moment the sync has landed.
        QList<std::pair<QUuid, QRect>> landed;
        bool settledOnLanding = true;
        connect(shown.workspace.get(), &WorkspaceViewModel::refreshingChanged, this, [&] {
            if (shown.workspace->isRefreshing())
                return;
            landed = shown.rowsInSight();
            settledOnLanding = list.rowHeights().isSettled();
        });
        board.notifications.post(AppNotification::requestBoardRefresh); // Ctrl+R
        QTRY_VERIFY(!landed.isEmpty());
        QVERIFY(!settledOnLanding); // rows out of sight wait their turn
        shown.waitUntilEveryRowShows();

        // Rows in sight were laid out at once, and stayed where they landed.
        for (const auto& [id, rect] : std::as_const(landed))
            QCOMPARE(list.visualRect(list.listModel().indexOfItem(id)), rect);
        QCOMPARE(shown.workspace->column().hoveredItemId(), shown.cardUnder(pointer));
        QCOMPARE(list.listModel().row(list.currentIndex().row()).key(), *current);

        shown.checkEveryCardFitsItsText();
        WorkspaceShown fresh(board);
        const auto synced = shown.rows();
        QCOMPARE(synced.size(), fresh.rows().size());
        QCOMPARE(synced, fresh.rows());
    }

    // A board never synced here is selected while the workspace shows: its
    // first sync brings every item at once.
    void firstSyncShowsWhatAFreshLoadShows()
    {
        BoardShown board(false);
        WorkspaceShown shown(board);
        QCoro::waitFor(board.vm().selectBoard(*board.vm().board(board.boardId), board.harness->context()));
        shown.waitUntilEveryRowShows();
        QVERIFY(shown.rows().size() > 50);
        shown.checkEveryCardFitsItsText();
        WorkspaceShown fresh(board);
        QCOMPARE(shown.rows(), fresh.rows());
    }
};

QTEST_MAIN(ItemListSyncTest)
#include "ItemListSyncTest.moc"
