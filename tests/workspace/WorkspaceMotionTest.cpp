// The workspace's transitions with animations on: each ends where its state
// says, and a second change made while the first is on its way takes over
// and ends right. Nothing here times a frame.

#include "workspace/FloatingNewItemComposer.h"
#include "workspace/ItemListModel.h"
#include "workspace/ItemListView.h"
#include "workspace/ItemRowDelegate.h"
#include "workspace/MainContentView.h"
#include "workspace/WorkspaceHeaderView.h"
#include "workspace/WorkspaceViewModel.h"

#include "boards/EngineHarness.h"
#include "cards/ItemCardDelegate.h"
#include "cards/ItemCardViewModel.h"
#include "text/EditorView.h"
#include "text/MarkdownTextEditor.h"
#include "ui/Animations.h"
#include "ui/IconButton.h"
#include "workspace/SearchField.h"

#include <QScrollBar>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

const QString longText = QStringLiteral(
    "A longer note that wraps over several lines so the card cuts it: first line of text, then more words that keep "
    "going, and more again until the text is clearly taller than the collapsed card, with a last sentence at the end "
    "that only shows once the card is opened by a click.");

constexpr int collapsedCard = 92 + 2 * ItemCardDelegate::paddingY;

// Two local boards, the first shown in a window with `contents` as its items, newest first.
struct Shown {
    EngineHarness harness;
    Board board;
    Board other;
    QList<Item> items;
    std::unique_ptr<WorkspaceViewModel> workspace;
    std::unique_ptr<MainContentView> view;

    explicit Shown(const QStringList& contents)
    {
        other = harness.storeBoard(QStringLiteral("Other"), false);
        board = harness.storeBoard(QStringLiteral("Launch plan"), false);
        qint64 step = contents.size();
        for (const QString& content : contents) {
            Item item = EngineHarness::makeItem(board.id, content, true, step--);
            item.status = ItemStatus::inProgress;
            harness.context().insert(LocalItem::fromItem(item));
            items.append(item);
        }
        harness.vm().loadBoards(harness.context(), false);
        QCoro::waitFor(harness.vm().selectBoard(*harness.vm().board(board.id), harness.context()));
        WorkspaceViewModel::Timing timing;
        timing.pageDelayMs = 0;
        timing.highlightMs = 60'000;
        workspace = std::make_unique<WorkspaceViewModel>(harness.vm(), harness.context(), *harness.settings, timing);
        view = std::make_unique<MainContentView>(*workspace, nullptr, MainContentView::Actions{});
        view->resize(900, 700);
        view->show();
        QVERIFY2(QTest::qWaitForWindowExposed(view.get()), "window shown");
        QTRY_VERIFY(list().model()->rowCount() > contents.size());
    }

    ItemListView& list() const { return *view->itemList(); }
    int cardHeight(const QUuid& id) const { return list().cardRectOf(id).height(); }
    QPoint cardCentre(const QUuid& id) const { return list().cardRectOf(id).center(); }
    // The card's height with its whole text shown.
    int openHeight(const QUuid& id) const
    {
        return qRound(workspace->cards().state(id).contentHeight) + 2 * ItemCardDelegate::paddingY;
    }
};

} // namespace

class WorkspaceMotionTest : public QObject {
    Q_OBJECT

private slots:
    void init() { Animations::setEnabled(true); }
    void cleanupTestCase() { Animations::setEnabled(false); }

    // A click opens a long card: its row grows on its way and the next card
    // slides down with it. A second click on the way closes it from where it
    // stands, and it ends cut again.
    void cardOpensAndASecondClickOnTheWayClosesIt()
    {
        Shown shown({longText, QStringLiteral("below")});
        const QUuid card = shown.items.at(0).id;
        const QUuid below = shown.items.at(1).id;
        QTRY_VERIFY(shown.workspace->cards().state(card).contentHeight > 93);
        QCOMPARE(shown.cardHeight(card), collapsedCard);
        const int open = shown.openHeight(card);

        QTest::mouseClick(shown.list().viewport(), Qt::LeftButton, {}, shown.cardCentre(card));
        QTRY_VERIFY(shown.cardHeight(card) > collapsedCard);
        // The card below follows the one that grows.
        QCOMPARE(shown.list().cardRectOf(below).top(),
                 shown.list().cardRectOf(card).bottom() + 1 + ItemRowDelegate::rowSpacing);
        QTest::mouseClick(shown.list().viewport(), Qt::LeftButton, {}, shown.cardCentre(card));
        QVERIFY(!shown.workspace->cards().state(card).isExpanded);
        QTRY_COMPARE(shown.cardHeight(card), collapsedCard);
        QTest::qWait(300);
        QCOMPARE(shown.cardHeight(card), collapsedCard);
        QCOMPARE(shown.list().cardRectOf(below).top(),
                 shown.list().cardRectOf(card).bottom() + 1 + ItemRowDelegate::rowSpacing);

        // Left alone, it opens all the way.
        QTest::mouseClick(shown.list().viewport(), Qt::LeftButton, {}, shown.cardCentre(card));
        QTRY_COMPARE(shown.cardHeight(card), open);
    }

    // A double click grows the card into its inline editor; the editor has
    // its full size from the start and shows as the card opens. Escape on
    // the way closes it back to the cut text.
    void cardGrowsIntoItsEditorAndEscapeTakesItBack()
    {
        Shown shown({longText, QStringLiteral("below")});
        const QUuid card = shown.items.at(0).id;
        QTRY_VERIFY(shown.workspace->cards().state(card).contentHeight > 93);
        QTest::mouseDClick(shown.list().viewport(), Qt::LeftButton, {}, shown.cardCentre(card));
        auto* editor = qobject_cast<EditorView*>(shown.list().cardWidget(card));
        QVERIFY(editor);
        const int full = editor->height();
        // On its way the editor keeps its full size and shows as much as the card does.
        QVERIFY(shown.cardHeight(card) < full + 16);
        QCOMPARE(editor->height(), full);
        QVERIFY(!editor->mask().isEmpty());
        QTRY_COMPARE(shown.cardHeight(card), full + 16);
        QVERIFY(editor->mask().isEmpty());

        // Escape closes it; the text stays open, as an edit leaves it.
        QTest::keyClick(editor->findChild<MarkdownTextEditor*>(), Qt::Key_Escape);
        QTRY_VERIFY(!shown.list().cardWidget(card));
        QTRY_COMPARE(shown.cardHeight(card), shown.openHeight(card));

        // Opened again and cancelled on the way in: it goes back from where it stands.
        QTest::mouseDClick(shown.list().viewport(), Qt::LeftButton, {}, shown.cardCentre(card));
        editor = qobject_cast<EditorView*>(shown.list().cardWidget(card));
        QVERIFY(editor);
        QTRY_VERIFY(shown.cardHeight(card) != shown.openHeight(card));
        QTest::keyClick(editor->findChild<MarkdownTextEditor*>(), Qt::Key_Escape);
        QTRY_VERIFY(!shown.list().cardWidget(card));
        QTRY_COMPARE(shown.cardHeight(card), shown.openHeight(card));
        QTest::qWait(300);
        QCOMPARE(shown.cardHeight(card), shown.openHeight(card));
    }

    // A highlighted item far down fades in its highlight while the column
    // scrolls to it; a second highlight on the way takes the scroll over.
    void highlightScrollsAndASecondHighlightTakesOver()
    {
        QStringList contents;
        for (int index = 0; index < 60; ++index)
            contents << QStringLiteral("item %1").arg(index);
        Shown shown(contents);
        ItemListView& list = shown.list();
        QTRY_COMPARE(list.listModel().rowOfItem(shown.items.last().id), 59);
        const QUuid first = shown.items.at(40).id;
        const QUuid second = shown.items.at(20).id;
        QScrollBar* bar = list.verticalScrollBar();

        shown.workspace->highlightItem(first);
        QTRY_VERIFY(bar->value() > 0);
        shown.workspace->highlightItem(second);
        QTRY_COMPARE(list.visualRect(list.listModel().indexOfItem(second)).top(), 0);
        QTest::qWait(200);
        QCOMPARE(list.visualRect(list.listModel().indexOfItem(second)).top(), 0);
        QTRY_COMPARE(list.cardDelegate().looks().highlight(second), 1.0);
        QTRY_COMPARE(list.cardDelegate().looks().highlight(first), 0.0);
    }

    // The archived section opens with its rows coming down from the header
    // and closes with them going back up; closed on the way in, they leave
    // the column once gone.
    void archivedSectionOpensAndClosesOnTheWay()
    {
        Shown shown({QStringLiteral("done and kept"), QStringLiteral("archived one"), QStringLiteral("archived two")});
        for (int index = 0; index < 3; ++index) {
            Item item = shown.items.at(index);
            item.status = ItemStatus::done;
            if (index > 0)
                item.archivedAt = QDateTime::currentDateTimeUtc();
            shown.harness.context().insert(LocalItem::fromItem(item));
        }
        shown.harness.vm().loadBoards(shown.harness.context(), false);
        QCoro::waitFor(shown.harness.vm().selectBoard(*shown.harness.vm().board(shown.board.id),
                                                      shown.harness.context()));
        shown.workspace->setCurrentView(ViewMode::done);
        ItemListView& list = shown.list();
        const ItemListModel& model = list.listModel();
        auto archivedRows = [&] {
            int count = 0;
            for (const ItemListModel::Row& row : model.rows())
                count += row.kind == ItemListModel::RowKind::archivedItem ? 1 : 0;
            return count;
        };
        auto header = [&] {
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.row(row).kind == ItemListModel::RowKind::archivedHeader)
                    return list.visualRect(model.index(row));
            }
            return QRect();
        };
        const QUuid archived = shown.items.at(1).id;
        QTRY_VERIFY(header().isValid());
        QCOMPARE(archivedRows(), 0);

        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, header().center());
        QCOMPARE(archivedRows(), 2);
        QVERIFY(list.cardRectOf(archived).height() < shown.openHeight(archived));
        QTRY_COMPARE(list.cardRectOf(archived).height(), shown.openHeight(archived));

        // Closed, then opened again before the rows are gone, then closed for good.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, header().center());
        QTRY_VERIFY(list.cardRectOf(archived).height() < shown.openHeight(archived) - 10);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, header().center());
        QTRY_COMPARE(list.cardRectOf(archived).height(), shown.openHeight(archived));
        QCOMPARE(archivedRows(), 2);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, header().center());
        QTRY_COMPARE(archivedRows(), 0);
        QVERIFY(shown.workspace->column().isArchivedSectionCollapsed());
    }

    // The composer opens on its spring; another board chosen on the way
    // closes it from where it stands, and the button is back at rest.
    void boardSwitchDuringTheComposersSpringClosesIt()
    {
        Shown shown({QStringLiteral("one")});
        FloatingNewItemComposer* composer = shown.view->composer();
        const QRect buttonAtRest = composer->geometry();
        QTest::mouseClick(composer->addButton(), Qt::LeftButton, {}, composer->addButton()->rect().center());
        QVERIFY(shown.workspace->isShowingNewItemComposer());
        QTRY_VERIFY(composer->openness() > 0.1);
        QCoro::waitFor(shown.harness.vm().selectBoard(*shown.harness.vm().board(shown.other.id),
                                                      shown.harness.context()));
        QVERIFY(!shown.workspace->isShowingNewItemComposer());
        QTRY_COMPARE(composer->openness(), 0.0);
        QVERIFY(!composer->editor()->isVisible());
        QVERIFY(composer->addButton()->isVisible());
        QCOMPARE(composer->addButton()->presence(), 1.0);
        QCOMPARE(composer->geometry(), buttonAtRest);

        // Opened for good, the editor has the composer to itself.
        QTest::mouseClick(composer->addButton(), Qt::LeftButton, {}, composer->addButton()->rect().center());
        QTRY_COMPARE(composer->openness(), 1.0);
        QVERIFY(composer->editor()->isVisible());
        QVERIFY(!composer->addButton()->isVisible());
        // Its shadow has room round it inside the composer.
        QCOMPARE(composer->editor()->width() + FloatingNewItemComposer::shadowMargins.left()
                     + FloatingNewItemComposer::shadowMargins.right(),
                 composer->width());
    }

    // The search pill grows out of its button; closed on the way, the
    // button is back alone and the field gives up the query.
    void searchClosedOnTheWayEndsClosed()
    {
        Shown shown({QStringLiteral("one")});
        WorkspaceHeaderView* header = shown.view->header();
        QTest::mouseClick(header->searchButton(), Qt::LeftButton);
        QTRY_VERIFY(header->searchOpenness() > 0.1);
        QTest::keyClick(header->searchField(), Qt::Key_Escape);
        QVERIFY(!shown.workspace->isShowingSearch());
        QTRY_COMPARE(header->searchOpenness(), 0.0);
        QVERIFY(header->searchButton()->isVisible());
        QVERIFY(!header->searchPill()->isVisible());
        QCOMPARE(header->searchButton()->parentWidget()->width(), header->searchButton()->width());

        QTest::keyClick(shown.view.get(), Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(header->searchOpenness(), 1.0);
        QVERIFY(header->searchPill()->isVisible());
        QVERIFY(!header->searchButton()->isVisible());
        QCOMPARE(header->searchPill()->geometry().left(), 0);
    }

    // The board name's chevron turns upside down while the description is
    // open and back when it closes, also when it closes on the way.
    void chevronTurnsWithTheDescription()
    {
        Shown shown({QStringLiteral("one")});
        HeaderTextButton* name = shown.view->header()->boardInfoButton();
        QTest::mouseClick(name, Qt::LeftButton);
        QVERIFY(shown.workspace->isShowingBoardInfo());
        QTRY_VERIFY(name->chevronTurn() > 0.0);
        shown.workspace->setShowingBoardInfo(false);
        QTRY_COMPARE(name->chevronTurn(), 0.0);
        shown.workspace->setShowingBoardInfo(true);
        QTRY_COMPARE(name->chevronTurn(), 1.0);
    }
};

QTEST_MAIN(WorkspaceMotionTest)
#include "WorkspaceMotionTest.moc"
