#include "workspace/AssigneeFilterButton.h"
#include "workspace/ItemColumnViewModel.h"
#include "workspace/ItemListModel.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"
#include "workspace/WorkspaceHeaderView.h"
#include "workspace/WorkspaceViewModel.h"

#include "CardsShown.h"
#include "boards/EngineHarness.h"
#include "support/RoutedLinks.h"
#include "cards/AssigneeRow.h"
#include "cards/CardContextMenu.h"
#include "cards/AssigneeSelectionMenu.h"
#include "cards/ItemCardAIOverlay.h"
#include "cards/ItemCardDelegate.h"
#include "cards/ItemCardViewModel.h"
#include "model/BoardRole.h"
#include "text/EditorView.h"
#include "text/MentionPopoverView.h"
#include "text/RenderedText.h"
#include "ui/Animations.h"
#include "ui/AppearanceController.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleFactory>
#include <QTextDocument>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {


} // namespace

class ItemCardsViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Animations::setEnabled(false);
    }

    // A click opens and closes a long text; a short one ignores clicks.
    void clicksExpandLongCards()
    {
        CardsShown shown({QStringLiteral("short"), longText});
        const Item& shortItem = shown.items.at(0);
        const Item& longItem = shown.items.at(1);
        ItemCardViewModel& cards = shown.workspace->cards();
        QTRY_VERIFY(cards.state(longItem.id).contentHeight > 93);
        QVERIFY(cards.state(shortItem.id).contentHeight <= 93);
        const int collapsed = shown.list().cardRectOf(longItem.id).height();
        QCOMPARE(collapsed, 92 + 2 * ItemCardDelegate::paddingY);
        QTest::mouseClick(shown.list().viewport(), Qt::LeftButton, {}, shown.cardCentre(longItem.id));
        QVERIFY(cards.state(longItem.id).isExpanded);
        QTRY_VERIFY(shown.list().cardRectOf(longItem.id).height() > collapsed);
        QTest::mouseClick(shown.list().viewport(), Qt::LeftButton, {}, shown.cardCentre(shortItem.id));
        QVERIFY(!cards.state(shortItem.id).isExpanded);
    }

    // A click on a mention opens that member's card below it, as rendered
    // text does elsewhere; the item's card itself neither opens nor closes.
    void mentionClickOpensTheMemberCard()
    {
        CardsShown shown({QStringLiteral("Ask @ada and then @grace about it")});
        const Item item = shown.items.at(0);
        ItemListView& list = shown.list();
        const QPoint ada = shown.textCentre(item, QStringLiteral("@ada"));
        QVERIFY(ada.x() >= 0);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, ada);
        QPointer<Popover> first = list.mentionPopover();
        QVERIFY(first);
        QTRY_VERIFY(first->isVisible());
        auto* card = first->findChild<MentionPopoverView*>();
        QVERIFY(card);
        QCOMPARE(card->user().email, QStringLiteral("ada@example.com"));
        QVERIFY(card->width() >= MentionPopoverView::minimumWidth && card->width() <= MentionPopoverView::maximumWidth);
        QVERIFY(first->geometry().top() >= list.viewport()->mapToGlobal(ada).y());
        QVERIFY(!shown.workspace->cards().state(item.id).isExpanded);

        // A click outside the open card closes it, as every popup does; the
        // next click on a mention opens that member's card.
        const QPoint grace = shown.textCentre(item, QStringLiteral("@grace"));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, grace);
        QTRY_VERIFY(!first);
        if (!list.mentionPopover())
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, grace);
        QVERIFY(list.mentionPopover());
        QCOMPARE(list.mentionPopover()->findChild<MentionPopoverView*>()->user().email,
                 QStringLiteral("grace@example.com"));
        list.mentionPopover()->close();
        QTRY_VERIFY(!list.mentionPopover());

        // Plain words are the card's: no member card.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, shown.textCentre(item, QStringLiteral("about")));
        QVERIFY(!list.mentionPopover());
    }

    // Links clicked on a card: a note goes to the desktop, an app link stays
    // in the app, a file link goes nowhere.
    void linkClicksOnCardsFollowTheirScheme()
    {
        CardsShown shown({QStringLiteral("See [the note](obsidian://open?vault=Work&file=Plan), "
                                         "[the board](pellor://board/launch) and [a file](file:///etc/passwd)")});
        const Item item = shown.items.at(0);
        test::RoutedLinks routed;
        shown.list().setLinkRouter(routed.router());
        auto click = [&](const QString& label) {
            const QPoint at = shown.textCentre(item, label);
            QVERIFY2(at.x() >= 0, qPrintable(label));
            QTest::mouseClick(shown.list().viewport(), Qt::LeftButton, {}, at);
        };
        click(QStringLiteral("the note"));
        click(QStringLiteral("the board"));
        click(QStringLiteral("a file"));
        QCOMPARE(routed.desktop, QList<QUrl>{QUrl(QStringLiteral("obsidian://open?vault=Work&file=Plan"))});
        QCOMPARE(routed.app, QList<QUrl>{QUrl(QStringLiteral("pellor://board/launch"))});
    }

    // Double-clicking opens the inline editor; another card's edit takes it over
    // without saving; Save hands the trimmed text to the engine.
    void inlineEditingHandsOver()
    {
        CardsShown shown({QStringLiteral("alpha"), QStringLiteral("beta")});
        const Item a = shown.items.at(0);
        const Item b = shown.items.at(1);
        QTest::mouseDClick(shown.list().viewport(), Qt::LeftButton, {}, shown.cardCentre(a.id));
        QCOMPARE(shown.workspace->column().editingItemId(), a.id);
        auto* editor = qobject_cast<EditorView*>(shown.list().cardWidget(a.id));
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("alpha"));
        QVERIFY(!shown.workspace->canBeginNewItem());

        shown.workspace->cards().startEditing(b, b.content);
        QTRY_VERIFY(!shown.list().cardWidget(a.id));
        editor = qobject_cast<EditorView*>(shown.list().cardWidget(b.id));
        QVERIFY(editor);
        editor->setText(QStringLiteral("  beta, edited \n"));
        emit editor->submitted(editor->text());
        QVERIFY(!shown.workspace->column().editingItemId());
        QTRY_COMPARE(shown.harness.storedItem(b.id)->content, QStringLiteral("beta, edited"));
        QCOMPARE(shown.harness.storedItem(a.id)->content, QStringLiteral("alpha"));

        // Deleting the card being edited (its menu still offers it) ends the editing.
        shown.workspace->cards().startEditing(a, a.content);
        shown.workspace->cards().trigger(a, CardMenuModel::Action::remove);
        QTRY_VERIFY(!shown.workspace->column().editingItemId());
        QVERIFY(shown.workspace->canBeginNewItem());
        QTRY_VERIFY(!shown.list().cardWidget(a.id));
    }

    // "Show details" opens the popover; closing it clears the card's flag.
    void detailsPopover()
    {
        CardsShown shown({QStringLiteral("one")});
        const Item item = shown.items.at(0);
        shown.workspace->cards().trigger(item, CardMenuModel::Action::showDetails);
        QTRY_VERIFY(shown.list().detailsPopover() && shown.list().detailsPopover()->isVisible());
        QVERIFY(shown.workspace->cards().state(item.id).isShowingMetadata);
        shown.list().detailsPopover()->close();
        QVERIFY(!shown.workspace->cards().state(item.id).isShowingMetadata);
    }

    // Keys on the current card: Space opens a long text, A opens the assignee
    // picker, Return edits; Escape in the editor cancels.
    void keyboardReachesTheCardActions()
    {
        CardsShown shown({longText});
        const Item item = shown.items.at(0);
        ItemCardViewModel& cards = shown.workspace->cards();
        ItemListView& list = shown.list();
        QTRY_VERIFY(cards.state(item.id).contentHeight > 93);
        list.setFocus();
        list.setCurrentIndex(list.listModel().indexOfItem(item.id));
        QTest::keyClick(&list, Qt::Key_Space);
        QVERIFY(cards.state(item.id).isExpanded);
        QTest::keyClick(&list, Qt::Key_A);
        QVERIFY(cards.state(item.id).isShowingAssigneePicker);
        QTRY_VERIFY(list.assigneePopover() && list.assigneePopover()->isVisible());
        list.assigneePopover()->close();
        QVERIFY(!cards.state(item.id).isShowingAssigneePicker);
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(shown.workspace->column().editingItemId(), item.id);
        auto* editor = qobject_cast<EditorView*>(list.cardWidget(item.id));
        QVERIFY(editor);
        emit editor->cancelled();
        QVERIFY(!shown.workspace->column().editingItemId());
        QTRY_VERIFY(!list.cardWidget(item.id));
    }

    // The hovered card follows the pointer while it rests: a card moved away
    // by its menu (Done) or scrolled away by a wheel step is no longer the one
    // Ctrl+C copies, and keeps no hover look.
    void hoverFollowsTheRestingPointer()
    {
        QStringList contents;
        for (int i = 0; i < 16; ++i)
            contents << QStringLiteral("card %1").arg(i);
        CardsShown shown(contents);
        ItemListView& list = shown.list();
        QWidget* viewport = list.viewport();
        ItemColumnViewModel& column = shown.workspace->column();
        ItemCardViewModel& cards = shown.workspace->cards();
        QApplication::setActiveWindow(shown.view.get());
        // The pointer rests at `point`: where Qt's cursor says it is, and a move there.
        auto restAt = [&](const QPoint& point) {
            QCursor::setPos(viewport->mapToGlobal(point));
            QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        };
        auto cardUnder = [&](const QPoint& point) -> std::optional<QUuid> {
            for (const Item& item : shown.items) {
                if (list.cardRectOf(item.id).contains(point))
                    return item.id;
            }
            return std::nullopt;
        };

        const Item moved = shown.items.at(0);
        const QPoint point = shown.cardCentre(moved.id);
        restAt(point);
        QCOMPARE(column.hoveredItemId(), moved.id);
        // Right click → Done, through the menu the event opens.
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<CardContextMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            emit menu->chosen(CardMenuModel::Action::done);
            menu->close();
        });
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &rightClick);
        QTRY_VERIFY(!list.cardRectOf(moved.id).isValid());
        QCOMPARE(QCursor::pos(), viewport->mapToGlobal(point)); // the pointer never moved
        QVERIFY(column.hoveredItemId() != moved.id);
        QCOMPARE(column.hoveredItemId(), cardUnder(point));
        QVERIFY(!cards.state(moved.id).isHovering);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QGuiApplication::clipboard()->text() != moved.content);

        // A wheel step under the resting pointer scrolls another card under it.
        const Item first = shown.items.at(1);
        restAt(shown.cardCentre(first.id));
        QCOMPARE(column.hoveredItemId(), first.id);
        const QPoint at = shown.cardCentre(first.id);
        for (int step = 0; step < 6 && cardUnder(at) == first.id; ++step) {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            QCOMPARE(column.hoveredItemId(), cardUnder(at));
        }
        QVERIFY(list.verticalScrollBar()->value() > 0);
        QVERIFY(cardUnder(at) != first.id);
        QVERIFY(!cards.state(first.id).isHovering);
    }

    // A handmade drop of one card on another merges them; on itself it is refused.
    void dropsMerge()
    {
        CardsShown shown({QStringLiteral("target"), QStringLiteral("dragged")});
        const Item target = shown.items.at(0);
        const Item dragged = shown.items.at(1);
        auto drop = [&](const Item& onto, const ItemTransfer& payload) {
            QMimeData mime;
            payload.writeTo(mime);
            const QPoint at = shown.cardCentre(onto.id);
            QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
            QApplication::sendEvent(shown.list().viewport(), &enter);
            QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
            QApplication::sendEvent(shown.list().viewport(), &move);
            // Hovering shows the merge highlight, except over the card itself.
            const bool highlighted = shown.workspace->cards().state(onto.id).isDropTargeted;
            if (highlighted == (payload.itemId == onto.id))
                return false;
            QDropEvent event(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, {});
            QApplication::sendEvent(shown.list().viewport(), &event);
            return event.isAccepted();
        };
        QVERIFY(!drop(target, ItemTransfer::fromItem(target)));
        QVERIFY(drop(target, ItemTransfer::fromItem(dragged)));
        QTRY_VERIFY(!shown.harness.storedItem(dragged.id) || shown.harness.storedItem(dragged.id)->deletedAt);
    }

    // A dragged card carries its item and board as JSON under the item type;
    // an archived item or a card of an archived board carries nothing.
    void dragPayloadBytes()
    {
        CardsShown shown({QStringLiteral("dragged")});
        const Item item = shown.items.at(0);
        std::unique_ptr<QMimeData> mime(shown.list().dragPayload(item.id));
        QVERIFY(mime);
        QCOMPARE(mime->formats(), QStringList{QStringLiteral("net.pellor.item-id")});
        const QString expected = QStringLiteral(R"({"itemId":"%1","fromBoardId":"%2"})")
                                     .arg(item.id.toString(QUuid::WithoutBraces).toUpper(),
                                          item.boardId.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(mime->data(QStringLiteral("net.pellor.item-id")), expected.toUtf8());

        Board archived = shown.selected();
        archived.isActive = false;
        shown.harness.vm().setSelectedBoard(archived);
        QVERIFY(!shown.list().dragPayload(item.id));
    }

    // The header filter hides with fewer than two members and resets when the chosen member leaves.
    void filterFollowsTheMembers()
    {
        CardsShown shown({QStringLiteral("one")});
        AssigneeFilterButton* filter = shown.view->header()->assigneeFilter();
        QVERIFY(filter->isVisible());
        QCOMPARE(filter->toolTip(), QStringLiteral("Filter items by assignee"));
        filter->click();
        QTRY_VERIFY(filter->menu());
        QCOMPARE(filter->menu()->rows().size(), 3); // "Unassigned" and two members
        const BoardUser grace = shown.selected().users.at(1);
        filter->menu()->rows().at(2)->click();
        QCOMPARE(shown.workspace->assigneeFilterUserId(), grace.userId);
        QCOMPARE(filter->face(), AssigneeFilterButton::Face::member);
        QCOMPARE(filter->toolTip(), QStringLiteral("Filtering items assigned to Grace Hopper"));

        Board changed = shown.selected();
        changed.users = {changed.users.at(0), member(QStringLiteral("Linus"), QStringLiteral("l@example.com"))};
        shown.harness.vm().setSelectedBoard(changed);
        QVERIFY(!shown.workspace->assigneeFilterUserId());
        QCOMPARE(filter->face(), AssigneeFilterButton::Face::person);

        shown.workspace->selectUnassignedFilter();
        changed.users = {changed.users.at(0)};
        shown.harness.vm().setSelectedBoard(changed);
        QVERIFY(!shown.workspace->isFilteringUnassigned());
        QVERIFY(!filter->isVisible());
    }

    // Under PELLOR_SCREENSHOT_DIR: cards in their tints with an assignee, an
    // expanded card, a highlighted card, the merge highlight and the AI proposal.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("PELLOR_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("set PELLOR_SCREENSHOT_DIR to save a picture of the cards");
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(AppearanceController::palette(AppAppearance::dark));
        CardsShown shown({QStringLiteral("Draft the **release notes** for Friday, with @ada for the review"),
                          longText, QStringLiteral("Book the venue for the team day"),
                          QStringLiteral("Improve this short sentence please so that it reads well for everyone now"),
                          QStringLiteral("Fix the login `timeout` on slow networks"), longText});
        ItemCardViewModel& cards = shown.workspace->cards();
        Board board = shown.selected();
        Item assigned = board.items.first();
        for (Item& item : board.items) {
            if (item.id == shown.items.at(0).id) {
                item.assignee = board.users.at(0).userId;
                assigned = item;
            }
        }
        shown.harness.vm().setSelectedBoard(board);
        QTRY_VERIFY(shown.list().cardRectOf(shown.items.at(1).id).isValid());
        shown.workspace->highlightItem(shown.items.at(2).id);
        const Item longItem = shown.items.at(1);
        QTRY_VERIFY(cards.state(longItem.id).contentHeight > 93);
        cards.click(longItem);
        cards.dragEntered(shown.items.at(4), ItemTransfer::fromItem(shown.items.at(2)));
        cards.pointerEntered(shown.items.at(3));
        QTest::qWait(200);
        shown.list().scrollToTop();
        QTest::qWait(100);
        QPixmap picture = shown.view->grab();
        // The context menu is a window of its own: lay its picture over the card it belongs to.
        const Item menuItem = shown.items.at(3);
        CardContextMenu menu(cards.menu(menuItem));
        const QPoint at = shown.cardCentre(menuItem.id) + QPoint(120, 0);
        menu.popup(shown.list().viewport()->mapToGlobal(at));
        QTest::qWait(100);
        QPainter painter(&picture);
        painter.drawPixmap(shown.view->mapFromGlobal(shown.list().viewport()->mapToGlobal(at)), menu.grab());
        painter.end();
        menu.close();
        QVERIFY(picture.save(folder + QStringLiteral("/cards-column.png")));

        ItemCardAIOverlay proposal(QStringLiteral("Draft the **release notes** for Friday and ask @ada to review "
                                                  "them before noon."),
                                   shown.selected().users);
        proposal.resize(600, 150);
        proposal.show();
        QTest::qWait(50);
        QVERIFY(proposal.grab().save(folder + QStringLiteral("/cards-proposal.png")));
    }
};

QTEST_MAIN(ItemCardsViewTest)
#include "ItemCardsViewTest.moc"
