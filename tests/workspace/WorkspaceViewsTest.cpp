/*
 * Checks the workspace widgets and the list model behind them, through signals, geometry, painted
 * pixels and simulated input. The model, tab and search field tests build their object alone,
 * while the header, composer and paging tests use Shown, which puts a MainContentView over a
 * workspace and an engine with a local board. Input goes in at the widgets or at the workspace,
 * and the test checks that the other one follows. Animations are switched off before the first
 * test, so most results can be read right after the action; focus and paging need the event loop
 * and are polled.
 */
#include "workspace/FloatingNewItemComposer.h"
#include "workspace/ItemListModel.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"
#include "workspace/SearchField.h"
#include "workspace/StatusTabsView.h"
#include "workspace/WorkspaceHeaderView.h"
#include "workspace/WorkspaceViewModel.h"

#include "boards/EngineHarness.h"
#include "text/EditorView.h"
#include "ui/Animations.h"
#include "ui/IconButton.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

// Each item gets a random board id of its own, which is enough for model tests that never load a
// board.
Item makeItem(const QString& content, ItemStatus status = ItemStatus::todo, qint64 updatedSecs = 0)
{
    Item item = EngineHarness::makeItem(QUuid::createUuid(), content);
    item.status = status;
    item.updatedAt = item.updatedAt.addSecs(updatedSecs);
    return item;
}

// Builds the rows the way the model expects them: the last field is true for the first item alone,
// and a footer closes the list. So n items give n + 1 rows, and no items still give one.
QList<ItemListModel::Row> itemRows(const QList<Item>& items)
{
    QList<ItemListModel::Row> rows;
    for (const Item& item : items)
        rows.append({ItemListModel::RowKind::item, item, 0, rows.isEmpty()});
    rows.append({ItemListModel::RowKind::footer, {}, 96, false});
    return rows;
}

// Includes the footer's key, so callers comparing with item ids cut the list to the number of
// items first.
QList<QUuid> keys(const ItemListModel& model)
{
    QList<QUuid> ids;
    for (const ItemListModel::Row& row : model.rows())
        ids << row.key();
    return ids;
}

// A workspace over a local board, shown in a window.
struct Shown {
    // The order of the members is the order of dependence: the view refers to the workspace and
    // the workspace to the harness's engine, so destruction in reverse order never leaves a
    // dangling reference.
    EngineHarness harness;
    Board board;
    std::unique_ptr<WorkspaceViewModel> workspace;
    std::unique_ptr<MainContentView> view;
    // One entry for each request to open settings; nullopt means the request named no tab.
    QList<std::optional<QString>> openedSettings;

    explicit Shown(int itemCount = 0)
    {
        board = harness.storeBoard(QStringLiteral("Home"), false);
        for (int index = 0; index < itemCount; ++index) {
            Item item = EngineHarness::makeItem(board.id, QStringLiteral("item %1").arg(index), true, index);
            // The tab shown at the start is the in-progress one, so these items are listed without
            // a change of view.
            item.status = ItemStatus::inProgress;
            harness.context().insert(LocalItem::fromItem(item));
        }
        // Loaded after the items are in the store, so the workspace and the view are built on a
        // board that is already complete.
        harness.vm().loadBoards(harness.context(), false);
        QCoro::waitFor(harness.vm().selectBoard(*harness.vm().board(board.id), harness.context()));
        WorkspaceViewModel::Timing timing;
        // A real delay between pages: long enough for a test to see the first page alone, short
        // enough to poll for the rest.
        timing.pageDelayMs = 30;
        workspace = std::make_unique<WorkspaceViewModel>(harness.vm(), harness.context(), *harness.settings, timing);
        MainContentView::Actions actions;
        actions.openSettings = [this](const std::optional<QString>& value) { openedSettings.append(value); };
        view = std::make_unique<MainContentView>(*workspace, nullptr, actions);
        view->resize(900, 700);
        // The window may not be on screen yet when this returns. Tests that need keyboard focus
        // wait for exposure and activate it themselves.
        view->show();
    }
};

} // namespace

// Qt Test calls initTestCase once, before the other slots. The slots ending in _data supply rows
// for the test of the same name.
class WorkspaceViewsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    // Same-board changes arrive as row signals, never a reset.
    void listModelFollowsWithoutReset()
    {
        const Item a = makeItem("a"), b = makeItem("b"), c = makeItem("c"), d = makeItem("d");
        ItemListModel model;
        // The tester listens to every signal of the model and fails the test when the rows do not
        // match what was announced, so a wrong insert, move or remove is caught even if the final
        // list is right.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first fill is a reset and comes before the spy is made, so the spy counts later ones
        // alone.
        model.reset(itemRows({a, b, c}));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // The steps append d, move the last item to the front, remove two, reorder while inserting
        // two, empty the list, and fill it again from empty.
        const QList<QList<Item>> steps{{a, b, c, d}, {d, a, b, c}, {a, c}, {c, b, a, d}, {}, {b}};
        for (const QList<Item>& step : steps) {
            model.apply(itemRows(step));
            QList<QUuid> expected;
            for (const Item& item : step)
                expected << item.id;
            QCOMPARE(keys(model).mid(0, step.size()), expected);
            // One more than the items, for the footer. It stays even in the step without items.
            QCOMPARE(model.rowCount(), step.size() + 1);
        }
        QCOMPARE(resets.count(), 0);

        // The id stays the same and the content differs, so the model must see a changed row: one
        // dataChanged, not a remove and an insert, which would make a view lose its state for that
        // row.
        Item edited = b;
        edited.content = QStringLiteral("b, edited");
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.apply(itemRows({edited}));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(model.row(0).item.content, QStringLiteral("b, edited"));
    }

    void dragCarriesTheItem()
    {
        ItemListModel model;
        Item item = makeItem("drag");
        Item archived = makeItem("archived");
        archived.archivedAt = QDateTime::currentDateTimeUtc();
        model.reset(itemRows({item, archived}));
        QVERIFY(model.flags(model.index(0)) & Qt::ItemIsDragEnabled);
        // An archived item stays in the list but cannot be picked up.
        QVERIFY(!(model.flags(model.index(1)) & Qt::ItemIsDragEnabled));
        // The caller owns what mimeData returns, so it is held in a unique_ptr. Reading the
        // transfer back proves that the drag carries enough to find the item again.
        std::unique_ptr<QMimeData> mime(model.mimeData({model.index(0)}));
        QCOMPARE(ItemTransfer::readFrom(*mime), std::optional<ItemTransfer>(ItemTransfer::fromItem(item)));
        // The switch overrides the item's own state: row 0 could be dragged a moment ago.
        model.setDragEnabled(false);
        QVERIFY(!(model.flags(model.index(0)) & Qt::ItemIsDragEnabled));
    }

    void underlineNeverNegative_data()
    {
        QTest::addColumn<qreal>("tabWidth");
        QTest::addColumn<qreal>("expected");
        // The underline is 32 narrower than its tab: 200 gives 168 and 32 gives 0. At 20 the
        // difference would be -12, so it is held at 0.
        QTest::newRow("wide") << 200.0 << 168.0;
        QTest::newRow("exactly 32") << 32.0 << 0.0;
        QTest::newRow("narrow") << 20.0 << 0.0;
    }

    void underlineNeverNegative()
    {
        QFETCH(qreal, tabWidth);
        QFETCH(qreal, expected);
        // The tab starts at y 4 and is 32 high, so its bottom edge is at 36. The underline is 2
        // high and ends exactly there.
        const QRectF underline = StatusTabsView::underlineRect(QRectF(10, 4, tabWidth, 32));
        QCOMPARE(underline.width(), expected);
        QCOMPARE(underline.height(), 2.0);
        QCOMPARE(underline.bottom(), 36.0);
    }

    // However narrow the bar, each tab's icon and title stay inside the tab,
    // so no two tabs overlap; wide enough, every tab shows its icon and whole title.
    void tabsNeverOverlap_data()
    {
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<bool>("roomy");
        QTest::newRow("wide") << 600 << true;
        QTest::newRow("smallest window") << 380 << false;
        QTest::newRow("narrower") << 260 << false;
        QTest::newRow("squeezed") << 150 << false;
    }
    void tabsNeverOverlap()
    {
        QFETCH(int, barWidth);
        QFETCH(bool, roomy);
        StatusTabsView tabs;
        // The middle count has four digits to make its title long, so the squeezed widths really
        // have to give something up.
        tabs.setCounts({2, 1234, 56});
        tabs.resize(barWidth, 40);
        tabs.show();
        QRectF previous;
        for (ViewMode mode : allViewModes()) {
            const StatusTabsView::TabContent content = tabs.tabContent(mode);
            const QRectF tab = tabs.tabRect(mode);
            // The area drawn on is the title joined with the icon, when there is one; narrow tabs
            // may leave the icon out.
            QRectF ink = content.text;
            if (content.icon)
                ink = ink.united(*content.icon);
            QVERIFY2(tab.contains(ink), qPrintable(content.title));
            // The first tab has nothing before it. After that a real gap is required, since
            // touching edges fail the strict comparison.
            QVERIFY(previous.isNull() || previous.right() < ink.left());
            previous = ink;
            QVERIFY(!content.title.isEmpty());
            if (roomy) {
                QVERIFY(content.icon);
                // The whole title includes the count. Narrower bars may shorten it, but the check
                // above forbids an empty one.
                QCOMPARE(content.title, tabs.counts().tabTitle(mode));
            }
        }
        // Grabbing the widget runs its painting at this width, which the geometry checks alone
        // would not.
        QVERIFY(!tabs.grab().isNull());
    }

    // A drop on a tab hands the first transfer and the tab's mode over; an empty drag is refused.
    void tabsTakeDrops()
    {
        StatusTabsView tabs;
        tabs.resize(600, 40);
        QList<QPair<std::optional<ItemTransfer>, ViewMode>> drops;
        // The handler's return value decides whether the drop is accepted, so this one accepts
        // exactly the drops that carry a transfer.
        tabs.setDropHandler([&](const std::optional<ItemTransfer>& transfer, ViewMode mode) {
            drops.append({transfer, mode});
            return transfer.has_value();
        });
        const ItemTransfer transfer{QUuid::createUuid(), QUuid::createUuid()};
        QMimeData mime;
        transfer.writeTo(mime);
        const QPointF onDone = tabs.tabRect(ViewMode::done).center();

        // The events are built and sent by hand, since a real drag would need the system's drag
        // loop. They go in the order Qt delivers them: enter, move, drop.
        QDragEnterEvent enter(onDone.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&tabs, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(tabs.dropHover(), std::optional<ViewMode>(ViewMode::done));
        QDragMoveEvent move(tabs.tabRect(ViewMode::todo).center(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&tabs, &move);
        QCOMPARE(tabs.dropHover(), std::optional<ViewMode>(ViewMode::todo));

        QDropEvent drop(onDone, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&tabs, &drop);
        QVERIFY(drop.isAccepted());
        // A drop ends the hover too; otherwise the tab would stay marked after the drag is over.
        QVERIFY(!tabs.dropHover());
        QCOMPARE(drops.size(), 1);
        QCOMPARE(drops.first().first, std::optional<ItemTransfer>(transfer));
        QCOMPARE(drops.first().second, ViewMode::done);

        QMimeData empty;
        // The mime type is right but the content cannot be read as a transfer, so checking the
        // type alone is not enough to accept a drop.
        empty.setData(ItemTransfer::mimeType(), QByteArray("not json"));
        QDropEvent refused(onDone, Qt::MoveAction, &empty, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&tabs, &refused);
        QVERIFY(!refused.isAccepted());
        // The selection never follows a drop.
        QCOMPARE(tabs.selected(), ViewMode::inProgress);
    }

    void searchFieldEscapeAndFocus()
    {
        QWidget window;
        const QUuid initial = QUuid::createUuid();
        // A second field takes the focus first, so that the search field can be shown to gain it
        // later by the token and not by being the first in the window.
        auto* other = new QLineEdit(&window);
        auto* field = new SearchField(initial, &window);
        field->move(0, 40);
        window.show();
        // Focus needs a window that is on screen and active, so both steps come before any focus
        // check.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        other->setFocus();

        // The token it was made with asks for nothing.
        field->setFocusToken(initial);
        // The wait gives a wrongly scheduled focus change time to run before its absence is
        // checked.
        QTest::qWait(20);
        QVERIFY(!field->hasFocus());
        // A token different from the last one is the request. Focus may arrive a little later,
        // hence the polling.
        field->setFocusToken(QUuid::createUuid());
        QTRY_VERIFY(field->hasFocus());

        QSignalSpy escapes(field, &SearchField::escapePressed);
        QTest::keyClicks(field, QStringLiteral("abc"));
        // The field just reports Escape and keeps its text; emptying the query is left to whoever
        // listens, as the header test below shows.
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(escapes.count(), 1);
        QCOMPARE(field->text(), QStringLiteral("abc"));

        // Without a window nothing happens.
        SearchField loose(initial);
        loose.setFocusToken(QUuid::createUuid());
        QTest::qWait(10);
        QVERIFY(!loose.hasFocus());
    }

    void searchThroughTheHeader()
    {
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
        shown.view->activateWindow();
        WorkspaceHeaderView* header = shown.view->header();
        QVERIFY(header->searchButton()->isVisible());
        // The key goes to the view, not to the header, so this covers the shortcut as well as the
        // opening of the search.
        QTest::keyClick(shown.view.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(header->searchPill()->isVisible());
        QVERIFY(!header->searchButton()->isVisible());
        QTRY_VERIFY(header->searchField()->hasFocus());

        QTest::keyClicks(header->searchField(), QStringLiteral("it"));
        // What is typed goes straight to the engine's query, with no Enter needed.
        QCOMPARE(shown.harness.vm().searchQuery(), QStringLiteral("it"));
        QVERIFY(header->clearSearchButton()->isVisible());
        // Clear draws a filled circle round its x: far more ink than Close's bare x.
        const auto ink = [](QWidget* button) {
            // The corner pixel is taken as the background, and each pixel of another colour counts
            // as ink. This holds as long as a button draws nothing in its top left corner.
            const QImage image = button->grab().toImage();
            const QRgb background = image.pixel(0, 0);
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixel(x, y) != background;
            return count;
        };
        // The factor of 2 leaves room for differences in font, scale and smoothing. The message
        // gives both counts when the check fails.
        QVERIFY2(ink(header->clearSearchButton()) > 2 * ink(header->closeSearchButton()),
                 qPrintable(QStringLiteral("%1 / %2").arg(ink(header->clearSearchButton())).arg(ink(header->closeSearchButton()))));
        QTest::mouseClick(header->clearSearchButton(), Qt::LeftButton);
        QVERIFY(shown.harness.vm().searchQuery().isEmpty());
        // The query was emptied in the engine and the field has to follow, so the binding works in
        // both directions.
        QVERIFY(header->searchField()->text().isEmpty());
        QVERIFY(!header->clearSearchButton()->isVisible());
        QVERIFY(header->searchPill()->isVisible());

        // A space counts as text for the clear button, and Escape then closes the pill and empties
        // the query in one step.
        QTest::keyClicks(header->searchField(), QStringLiteral(" "));
        QVERIFY(header->clearSearchButton()->isVisible());
        QTest::keyClick(header->searchField(), Qt::Key_Escape);
        QVERIFY(!header->searchPill()->isVisible());
        QVERIFY(shown.harness.vm().searchQuery().isEmpty());
    }

    // A local board: no invite button, no refresh; settings open on their General tab.
    void headerOfALocalBoard()
    {
        Shown shown;
        WorkspaceHeaderView* header = shown.view->header();
        QCOMPARE(header->boardInfoButton()->text(), QStringLiteral("Home"));
        QVERIFY(!header->inviteButton()->isVisible());
        QVERIFY(!header->refreshButton()->isVisible());
        QVERIFY(!header->refreshSeparator()->isVisible());
        header->settingsButton()->click();
        // Exactly one request, without a tab name: a second entry would mean that the click was
        // connected twice.
        QCOMPARE(shown.openedSettings, (QList<std::optional<QString>>{std::nullopt}));
    }

    void composerOnAnArchivedBoard()
    {
        Shown shown;
        FloatingNewItemComposer* composer = shown.view->composer();
        QVERIFY(composer->addButton()->isEnabled());
        QCOMPARE(composer->addButton()->toolTip(), QStringLiteral("Add new item (Ctrl+N)"));
        composer->addButton()->click();
        QVERIFY(shown.workspace->isShowingNewItemComposer());
        QVERIFY(composer->editor()->isVisible());
        shown.workspace->cancelNewItem();
        QVERIFY(composer->addButton()->isVisible());

        // The board changes under a view that is already built, so the button must follow the
        // engine and not just its state at construction.
        Board archived = shown.harness.vm().selectedBoard();
        archived.isActive = false;
        shown.harness.vm().setSelectedBoard(archived);
        QVERIFY(!composer->addButton()->isEnabled());
        QCOMPARE(composer->addButton()->toolTip(), QStringLiteral("Board is archived"));
        // The spy is made after the first opening, so it counts the click on the disabled button
        // alone. Qt ignores click() on a disabled button, so no request may come out.
        QSignalSpy begins(composer, &FloatingNewItemComposer::beginRequested);
        composer->addButton()->click();
        QCOMPARE(begins.count(), 0);
        QVERIFY(!shown.workspace->isShowingNewItemComposer());
    }

    // Opened from the add button, the editor sits at the trailing edge where the
    // button was, at most its maximum wide; in a narrow window it fills the width.
    void composerOpensAtTheTrailingEdge_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::newRow("wide") << 1100;
        QTest::newRow("narrow") << 500;
    }
    void composerOpensAtTheTrailingEdge()
    {
        QFETCH(int, windowWidth);
        Shown shown;
        shown.view->resize(windowWidth, 700);
        FloatingNewItemComposer* composer = shown.view->composer();
        // Taken before the click, while the composer is still as small as its button, to compare
        // later with where the editor opens.
        const QRect button = composer->geometry();
        QTest::mouseClick(composer->addButton(), Qt::LeftButton, {}, composer->addButton()->rect().center());
        QVERIFY(composer->editor()->isVisible());
        // Mapped into the view's coordinates, because the editor's own geometry is relative to its
        // parent.
        const QRect editor(composer->editor()->mapTo(shown.view.get(), QPoint(0, 0)), composer->editor()->size());
        // A margin of 24 on each side makes 48: a window of 500 leaves 452 and one of 1100 leaves
        // 1052, unless the editor's maximum is smaller.
        QCOMPARE(editor.width(), std::min(windowWidth - 48, composer->editor()->maximumWidth()));
        // QRect::right() is the last column inside, one less than left plus width. In a view 500
        // wide that is 499, and 475 after the margin; one pixel of rounding is allowed.
        QVERIFY(std::abs(editor.right() - (shown.view->width() - 1 - 24)) <= 1);
        QVERIFY(editor.right() >= button.center().x());
    }

    // The editor is made when the composer first opens, then follows the
    // draft; closing hides it and clears what it held.
    void composerEditorMadeOnFirstOpen()
    {
        Shown shown;
        FloatingNewItemComposer* composer = shown.view->composer();
        // No editor exists yet, so opening a workspace does not pay for one before it is needed.
        QVERIFY(!composer->findChild<EditorView*>());
        composer->addButton()->click();
        QVERIFY(composer->editor()->isVisible());
        shown.workspace->setNewItemDraft(QStringLiteral("half a thought"));
        QCOMPARE(composer->editor()->text(), QStringLiteral("half a thought"));
        shown.workspace->cancelNewItem();
        QVERIFY(!composer->editor()->isVisible());
        QCOMPARE(composer->editor()->text(), QString());
        // Closing hides the editor instead of deleting it. One instance serves every opening,
        // which is why its text must be cleared.
        QCOMPARE(composer->findChildren<EditorView*>().size(), 1);
    }

    // The column grows by pages in the view too, and a tab change starts it over.
    void listPagesInTheView()
    {
        Shown shown(60);
        ItemListView* list = shown.view->itemList();
        auto countItems = [&] {
            int count = 0;
            // The footer and the headers are rows as well, so rowCount() would not give the number
            // of items.
            for (const ItemListModel::Row& row : list->listModel().rows())
                count += row.kind == ItemListModel::RowKind::item ? 1 : 0;
            return count;
        };
        // No event loop has run since the workspace was built, so the 30 ms page delay cannot have
        // ended and just the first page of 25 is there. The following pages bring it to 60.
        QCOMPARE(countItems(), 25);
        QTRY_COMPARE(countItems(), 60);
        shown.workspace->setCurrentView(ViewMode::done);
        // The done tab has no items here, so its first row is the archived header. Items left from
        // the other tab's pages would show up in this count.
        QCOMPARE(countItems(), 0);
        QCOMPARE(list->listModel().rows().at(0).kind, ItemListModel::RowKind::archivedHeader);
    }
};

// The class is declared in this source file, so its moc output has to be included after it for the
// build to link.
QTEST_MAIN(WorkspaceViewsTest)
#include "WorkspaceViewsTest.moc"
