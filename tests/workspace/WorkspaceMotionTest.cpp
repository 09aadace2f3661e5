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

#include "CardsShown.h"
#include "boards/EngineHarness.h"
#include "cards/CardContextMenu.h"
#include "cards/ItemCardAIOverlay.h"
#include "cards/ItemCardDelegate.h"
#include "cards/ItemCardViewModel.h"
#include "model/ImproveTextResponse.h"
#include "model/UuidText.h"
#include "support/FakeService.h"
#include "support/SteppedAnimationClock.h"
#include "ui/ActionButton.h"
#include "text/EditorView.h"
#include "text/MarkdownTextEditor.h"
#include "ui/Animations.h"
#include "ui/AppStyle.h"
#include "ui/IconButton.h"
#include "workspace/SearchField.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusFrame>
#include <QPointer>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

using namespace pellor;
using namespace pellor::test;

namespace {

constexpr int collapsedCard = 92 + 2 * ItemCardDelegate::paddingY;

int cardHeight(const CardsShown& shown, const QUuid& id)
{
    return shown.list().cardRectOf(id).height();
}

// How far a pixel stands from another, the largest of its three channels.
int colourDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The points of `area` where two frames differ.
int differingPixels(const QImage& frame, const QImage& reference, const QRect& area)
{
    int differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            differing += colourDistance(frame.pixel(x, y), reference.pixel(x, y)) > 8 ? 1 : 0;
    }
    return differing;
}

// The most any point of `area` stands out from `background`.
int strongestContrast(const QImage& frame, const QRect& area, QRgb background)
{
    int strongest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, colourDistance(frame.pixel(x, y), background));
    }
    return strongest;
}

// A frame as the screen shows it, one pixel a point.
QImage frameOf(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32).scaled(widget->size());
}

// The points of `area` in the focus ring's orange.
QList<QPoint> ringPixels(const QImage& frame, const QRect& area)
{
    QList<QPoint> ring;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            if (qRed(pixel) > 120 && qRed(pixel) - qBlue(pixel) > 90)
                ring.append({x, y});
        }
    }
    return ring;
}

// The bright glyph in `area` of a frame: on the dark header, the pixels
// at least halfway from its background to its brightest point.
struct Glyph {
    QImage frame;
    int points = 0;
    int strength = 0;
    QRect bounds;

    static Glyph in(const QImage& frame, const QRect& area)
    {
        Glyph glyph;
        glyph.frame = frame;
        const auto brightness = [&](int x, int y) {
            const QRgb pixel = frame.pixel(x, y);
            return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
        };
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                glyph.strength = std::max(glyph.strength, brightness(x, y));
        }
        constexpr int background = 40;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (brightness(x, y) >= (background + glyph.strength) / 2) {
                    ++glyph.points;
                    glyph.bounds |= QRect(x, y, 1, 1);
                }
            }
        }
        return glyph;
    }
};

// Keeps widgets from painting while held: a frame grabbed meanwhile shows
// what lies under them.
struct PaintsNothing : QObject {
    QList<QPointer<QWidget>> held;

    void hold(const QList<QWidget*>& widgets)
    {
        for (QWidget* widget : widgets) {
            widget->installEventFilter(this);
            widget->update(); // a fade over them keeps no stale picture of them
            held.append(widget);
        }
    }
    void release()
    {
        for (const QPointer<QWidget>& widget : std::as_const(held)) {
            if (widget) {
                widget->removeEventFilter(this);
                widget->update();
            }
        }
        held.clear();
    }
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Paint; }
};

// The card's height with its whole text shown.
int openHeight(CardsShown& shown, const QUuid& id)
{
    return qRound(shown.workspace->cards().state(id).contentHeight) + 2 * ItemCardDelegate::paddingY;
}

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
        CardsShown shown({longText, QStringLiteral("below")});
        const QUuid card = shown.items.at(0).id;
        const QUuid below = shown.items.at(1).id;
        QTRY_VERIFY(shown.workspace->cards().state(card).contentHeight > 93);
        QCOMPARE(cardHeight(shown, card), collapsedCard);
        const int open = openHeight(shown, card);
        // Frame by frame, as the window paints them: a frame's step of the
        // card's height is laid out before the frame shows, so the card below
        // follows on each. (Read between a step and its layout, it lags.)
        SteppedAnimationClock clock;
        auto cardBelowFollowsOnTheNextFrame = [&] {
            clock.step();
            return shown.list().cardRectOf(below).top()
                == shown.list().cardRectOf(card).bottom() + 1 + ItemRowDelegate::rowSpacing;
        };

        QTest::mouseClick(shown.list().viewport(), Qt::LeftButton, {}, shown.cardCentre(card));
        for (int frame = 0; frame < 4; ++frame)
            QVERIFY2(cardBelowFollowsOnTheNextFrame(), qPrintable(QStringLiteral("opening, frame %1").arg(frame)));
        QVERIFY(cardHeight(shown, card) > collapsedCard);
        QVERIFY(cardHeight(shown, card) < open);
        QTest::mouseClick(shown.list().viewport(), Qt::LeftButton, {}, shown.cardCentre(card));
        QVERIFY(!shown.workspace->cards().state(card).isExpanded);
        for (int frame = 0; frame < 60 && clock.isRunning(); ++frame)
            QVERIFY2(cardBelowFollowsOnTheNextFrame(), qPrintable(QStringLiteral("closing, frame %1").arg(frame)));
        QCOMPARE(cardHeight(shown, card), collapsedCard);
        for (int frame = 0; frame < 20; ++frame)
            QVERIFY2(cardBelowFollowsOnTheNextFrame(), qPrintable(QStringLiteral("closed, frame %1").arg(frame)));
        QCOMPARE(cardHeight(shown, card), collapsedCard);

        // Left alone, it opens all the way.
        QTest::mouseClick(shown.list().viewport(), Qt::LeftButton, {}, shown.cardCentre(card));
        for (int frame = 0; frame < 60 && (frame < 2 || clock.isRunning()); ++frame)
            clock.step();
        QCOMPARE(cardHeight(shown, card), open);
    }

    // A double click grows the card into its inline editor; the editor has
    // its full size from the start and shows as the card opens. Escape on
    // the way closes it back to the cut text.
    void cardGrowsIntoItsEditorAndEscapeTakesItBack()
    {
        CardsShown shown({longText, QStringLiteral("below")});
        const QUuid card = shown.items.at(0).id;
        QTRY_VERIFY(shown.workspace->cards().state(card).contentHeight > 93);
        QTest::mouseDClick(shown.list().viewport(), Qt::LeftButton, {}, shown.cardCentre(card));
        auto* editor = qobject_cast<EditorView*>(shown.list().cardWidget(card));
        QVERIFY(editor);
        const int full = editor->height();
        // On its way the editor keeps its full size and shows as much as the card does.
        QVERIFY(cardHeight(shown, card) < full + 16);
        QCOMPARE(editor->height(), full);
        QVERIFY(!editor->mask().isEmpty());
        QTRY_COMPARE(cardHeight(shown, card), full + 16);
        QTRY_VERIFY(editor->mask().isEmpty());

        // Escape closes it; the text stays open, as an edit leaves it.
        QTest::keyClick(editor->findChild<MarkdownTextEditor*>(), Qt::Key_Escape);
        QTRY_VERIFY(!shown.list().cardWidget(card));
        QTRY_COMPARE(cardHeight(shown, card), openHeight(shown, card));

        // Opened again and cancelled on the way in: it goes back from where it stands.
        QTest::mouseDClick(shown.list().viewport(), Qt::LeftButton, {}, shown.cardCentre(card));
        editor = qobject_cast<EditorView*>(shown.list().cardWidget(card));
        QVERIFY(editor);
        QTRY_VERIFY(cardHeight(shown, card) != openHeight(shown, card));
        QTest::keyClick(editor->findChild<MarkdownTextEditor*>(), Qt::Key_Escape);
        QTRY_VERIFY(!shown.list().cardWidget(card));
        QTRY_COMPARE(cardHeight(shown, card), openHeight(shown, card));
        QTest::qWait(300);
        QCOMPARE(cardHeight(shown, card), openHeight(shown, card));
    }

    // A highlighted item far down fades in its highlight while the column
    // scrolls to it; a second highlight on the way takes the scroll over.
    void highlightScrollsAndASecondHighlightTakesOver()
    {
        QStringList contents;
        for (int index = 0; index < 60; ++index)
            contents << QStringLiteral("item %1").arg(index);
        CardsShown shown(contents);
        ItemListView& list = shown.list();
        QTRY_COMPARE(list.listModel().rowOfItem(shown.items.last().id), 59);
        const QUuid first = shown.items.at(40).id;
        const QUuid second = shown.items.at(20).id;
        QScrollBar* bar = list.verticalScrollBar();

        auto topOfSecond = [&] { return list.visualRect(list.listModel().indexOfItem(second)).top(); };

        // Stepped frame by frame: the spring swings past its place on the
        // way, so the row passing the top on some frame says nothing of
        // where it comes to rest.
        SteppedAnimationClock clock;
        shown.workspace->highlightItem(first);
        for (int frame = 0; frame < 60 && bar->value() == 0; ++frame)
            clock.step();
        QVERIFY(bar->value() > 0);
        shown.workspace->highlightItem(second);
        for (int frame = 0; frame < 120 && clock.isRunning(); ++frame)
            clock.step();
        QVERIFY(!clock.isRunning());
        QCOMPARE(topOfSecond(), 0);
        for (int frame = 0; frame < 30; ++frame)
            clock.step();
        QCOMPARE(topOfSecond(), 0);
        QCOMPARE(list.cardDelegate().looks().highlight(second), 1.0);
        QCOMPARE(list.cardDelegate().looks().highlight(first), 0.0);
    }

    // The archived section opens with its rows coming down from the header
    // and closes with them going back up; closed on the way in, they leave
    // the column once gone.
    void archivedSectionOpensAndClosesOnTheWay()
    {
        CardsShown shown({QStringLiteral("done and kept"), QStringLiteral("archived one"), QStringLiteral("archived two")});
        showDoneWithTheLastTwoArchived(shown);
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
        QVERIFY(list.cardRectOf(archived).height() < openHeight(shown, archived));
        QTRY_COMPARE(list.cardRectOf(archived).height(), openHeight(shown, archived));

        // Closed, then opened again before the rows are gone, then closed for good.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, header().center());
        QTRY_VERIFY(list.cardRectOf(archived).height() < openHeight(shown, archived) - 10);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, header().center());
        QTRY_COMPARE(list.cardRectOf(archived).height(), openHeight(shown, archived));
        QCOMPARE(archivedRows(), 2);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, header().center());
        QTRY_COMPARE(archivedRows(), 0);
        QVERIFY(shown.workspace->column().isArchivedSectionCollapsed());
    }

    // Part-way through opening and closing the archived section, each
    // archived card shows only within its row, which is as tall as it has
    // come, and as faint as it is: nothing is drawn over the header or the
    // cards above, and no text stands out more than its row's fade allows.
    void archivedRowsShowOnlyWithinTheirRowsOnTheirWay()
    {
        CardsShown shown({QStringLiteral("done and kept"), longText, QStringLiteral("archived two\nwith a second line")});
        showDoneWithTheLastTwoArchived(shown);
        ItemListView& list = shown.list();
        const ItemListModel& model = list.listModel();
        auto rowOf = [&](ItemListModel::RowKind kind) {
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.row(row).kind == kind)
                    return list.visualRect(model.index(row));
            }
            return QRect();
        };
        QTRY_VERIFY(rowOf(ItemListModel::RowKind::archivedHeader).isValid());
        const QList<QUuid> archived{shown.items.at(1).id, shown.items.at(2).id};
        QWidget* viewport = list.viewport();
        const QRgb background = frameOf(viewport).pixel(viewport->width() - 4, viewport->height() - 4);

        SteppedAnimationClock clock;
        for (const bool opening : {true, false}) {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, rowOf(ItemListModel::RowKind::archivedHeader).center());
            // What lies above the archived rows, as it stands once the header shows its new state.
            const QImage before = frameOf(viewport);
            const int above = rowOf(ItemListModel::RowKind::archivedHeader).bottom();
            int partWay = 0;
            for (int frame = 0; frame < 40; ++frame) {
                clock.step();
                const QImage shot = frameOf(viewport);
                QVERIFY2(differingPixels(shot, before, QRect(0, 0, viewport->width(), above + 1)) == 0,
                         qPrintable(QStringLiteral("frame %1 of %2 draws above its rows")
                                        .arg(frame)
                                        .arg(opening ? QStringLiteral("opening") : QStringLiteral("closing"))));
                for (const QUuid& id : archived) {
                    const QModelIndex index = model.indexOfItem(id);
                    if (!index.isValid())
                        continue;
                    const QRect row = list.visualRect(index);
                    const qreal presence = 1.0 - list.cardDelegate().looks().absence().level(id);
                    if (row.height() <= 2 || presence >= 1.0)
                        continue;
                    ++partWay;
                    // A card at rest stands out by about 200 on the dark column; a fading one by its share.
                    QVERIFY2(strongestContrast(shot, row.intersected(viewport->rect()), background) <= 255 * presence + 24,
                             qPrintable(QStringLiteral("frame %1: a row at %2 shows at full strength").arg(frame).arg(presence)));
                }
                if (!clock.isRunning())
                    break;
            }
            QVERIFY(partWay > 4);
        }
        QTRY_COMPARE(rowOf(ItemListModel::RowKind::archivedItem), QRect());
    }

    // The composer opens on its spring; another board chosen on the way
    // closes it from where it stands, and the button is back at rest.
    void boardSwitchDuringTheComposersSpringClosesIt()
    {
        CardsShown shown({QStringLiteral("one")});
        const Board other = shown.harness.storeBoard(QStringLiteral("Other"), false);
        shown.harness.vm().loadBoards(shown.harness.context(), false);
        FloatingNewItemComposer* composer = shown.view->composer();
        const QRect buttonAtRest = composer->geometry();
        QTest::mouseClick(composer->addButton(), Qt::LeftButton, {}, composer->addButton()->rect().center());
        QVERIFY(shown.workspace->isShowingNewItemComposer());
        QTRY_VERIFY(composer->openness() > 0.1);
        QCoro::waitFor(shown.harness.vm().selectBoard(*shown.harness.vm().board(other.id),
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
        CardsShown shown({QStringLiteral("one")});
        WorkspaceHeaderView* header = shown.view->header();
        QTest::mouseClick(header->searchButton(), Qt::LeftButton);
        QTRY_VERIFY(header->searchOpenness() > 0.1);
        QTest::keyClick(header->searchField(), Qt::Key_Escape);
        QVERIFY(!shown.workspace->isShowingSearch());
        QTRY_COMPARE(header->searchOpenness(), 0.0);
        QVERIFY(header->searchButton()->isVisible());
        QVERIFY(!header->searchPill()->isVisible());
        // The header's layout settles on its next pass, which a busy machine may delay.
        QTRY_COMPARE(header->searchButton()->parentWidget()->width(), header->searchButton()->width());

        QTest::keyClick(shown.view.get(), Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(header->searchOpenness(), 1.0);
        QVERIFY(header->searchPill()->isVisible());
        QVERIFY(!header->searchButton()->isVisible());
        QTRY_COMPARE(header->searchPill()->geometry().left(), 0);
    }

    // The board name's chevron turns upside down while the description is
    // open and back when it closes, also when it closes on the way.
    void chevronTurnsWithTheDescription()
    {
        CardsShown shown({QStringLiteral("one")});
        HeaderTextButton* name = shown.view->header()->boardInfoButton();
        QTest::mouseClick(name, Qt::LeftButton);
        QVERIFY(shown.workspace->isShowingBoardInfo());
        QTRY_VERIFY(name->chevronTurn() > 0.0);
        shown.workspace->setShowingBoardInfo(false);
        QTRY_COMPARE(name->chevronTurn(), 0.0);
        shown.workspace->setShowingBoardInfo(true);
        QTRY_COMPARE(name->chevronTurn(), 1.0);
    }

    // "Improve Text" from the card's menu: the proposal's layer comes over
    // the card, and once answered ("Cancel" clicked) it fades away from the
    // card rather than vanish, ending with nothing left over the card.
    void answeredProposalFadesFromTheCard()
    {
        FakeService service;
        CardsShown shown({QStringLiteral("fix the gate")}, service.baseUrl());
        const Item item = shown.items.at(0);
        ImproveTextResponse answer;
        answer.original = item.content;
        answer.improved = QStringLiteral("Fix the garden gate.");
        service.script("POST",
                       QStringLiteral("/api/boards/%1/items/%2/improve").arg(uuidText(shown.board.id), uuidText(item.id)),
                       ScriptedResponse::json(200, answer.toJson()));
        shown.workspace->setAiAllowance(EntitlementsStatus{100, 10, 90});

        QWidget* viewport = shown.list().viewport();
        const QPoint point = shown.cardCentre(item.id);
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<CardContextMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            emit menu->chosen(CardMenuModel::Action::improveText);
            menu->close();
        });
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &rightClick);

        ItemCardAIOverlay* proposal = nullptr;
        QTRY_VERIFY((proposal = viewport->findChild<ItemCardAIOverlay*>()) != nullptr);
        QTRY_VERIFY(proposal->isVisible());
        const ItemCardLooks& looks = shown.list().cardDelegate().looks();
        QVERIFY(!looks.leavingProposal(item.id));

        QTest::mouseClick(proposal->cancelButton(), Qt::LeftButton);
        QVERIFY(looks.leavingProposal(item.id));
        QVERIFY(looks.leavingProposalLevel(item.id) > 0.5);
        QTRY_VERIFY(!viewport->findChild<ItemCardAIOverlay*>());
        QTRY_VERIFY(!looks.leavingProposal(item.id));
        QCOMPARE(looks.leavingProposalLevel(item.id), 0.0);
        QCOMPARE(shown.selected().items.first().content, item.content);
    }

    // (The last two put the app's own style in place, for its focus ring.)

    // Ctrl+F grows the search pill out of its button and gives its field the
    // focus from the keyboard. Nothing of the pill shows beyond its leading
    // edge; the ring round the field shows only once the field stands whole
    // in the pill, never outside it, and goes as the pill closes over it.
    void searchPillAndItsRingStayWithinThePill()
    {
        useAppStyle();
        CardsShown shown({QStringLiteral("one")});
        QWidget* window = shown.view.get();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        WorkspaceHeaderView* header = shown.view->header();
        QWidget* pill = header->searchPill();
        QWidget* slot = pill->parentWidget();
        // The header round the search control, wide enough for a ring that strays from it.
        QRect headerArea(header->mapTo(window, QPoint()), header->size());
        headerArea.setLeft(slot->mapTo(window, QPoint(slot->width(), 0)).x() - pill->width() - 200);
        // What shows of the pill, in the window.
        auto pillArea = [&] {
            return QRect(slot->mapTo(window, QPoint()), slot->size())
                .intersected(QRect(pill->mapTo(window, QPoint()), pill->size()));
        };
        auto fieldWhole = [&] {
            const QRect field(header->searchField()->mapTo(slot, QPoint()), header->searchField()->size());
            return slot->rect().contains(field);
        };

        SteppedAnimationClock clock;
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        bool ringShown = false;
        for (int frame = 0; frame < 60 && !(ringShown && !clock.isRunning()); ++frame) {
            clock.step();
            const QImage shot = frameOf(window);
            // The leading edge of the pill as it grows: nothing of the pill's inside shows beyond it.
            if (pillArea().width() < pill->width() && pillArea().width() > 40) {
                const QRect edge(pillArea().left(), pillArea().center().y() - 10, 3, 16);
                const QRgb background = shot.pixel(edge.left(), headerArea.top() + 1);
                QVERIFY2(strongestContrast(shot, edge, background) <= 16,
                         qPrintable(QStringLiteral("opening, frame %1: drawn beyond the pill's edge").arg(frame)));
            }
            const QList<QPoint> ring = ringPixels(shot, headerArea);
            for (const QPoint& point : ring) {
                QVERIFY2(fieldWhole() && pillArea().contains(point),
                         qPrintable(QStringLiteral("opening, frame %1: ring at %2,%3 round a pill %4 open")
                                        .arg(frame).arg(point.x()).arg(point.y()).arg(header->searchOpenness())));
            }
            ringShown = ringShown || !ring.isEmpty();
        }
        QVERIFY(header->searchField()->hasFocus());
        QVERIFY2(ringShown, "the field shows its ring once the pill has opened");

        QTest::keyClick(header->searchField(), Qt::Key_Escape);
        for (int frame = 0; frame < 60; ++frame) {
            clock.step();
            const QList<QPoint> ring = ringPixels(frameOf(window), headerArea);
            for (const QPoint& point : ring) {
                QVERIFY2(fieldWhole() && pillArea().contains(point),
                         qPrintable(QStringLiteral("closing, frame %1: ring at %2,%3 round a pill %4 open")
                                        .arg(frame).arg(point.x()).arg(point.y()).arg(header->searchOpenness())));
            }
            if (!clock.isRunning())
                break;
        }
        QCOMPARE(header->searchOpenness(), 0.0);
        QVERIFY(ringPixels(frameOf(window), headerArea).isEmpty());
    }

    // Ctrl+F or a click on the magnifier opens the pill, and Escape typed
    // into the window closes it. Frame by frame both ways, the magnifier is
    // drawn once, and nothing the pill holds (its field, its buttons, the
    // ring round the field) is drawn over it.
    void searchPillDrawsItsMagnifierOnceAndNothingOverIt_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("Ctrl+F") << false;
        QTest::newRow("a click on the magnifier") << true;
    }
    void searchPillDrawsItsMagnifierOnceAndNothingOverIt()
    {
        QFETCH(bool, byClick);
        useAppStyle();
        CardsShown shown({QStringLiteral("one")});
        QWidget* window = shown.view.get();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        WorkspaceHeaderView* header = shown.view->header();
        QWidget* slot = header->searchPill()->parentWidget();
        PaintsNothing unpainted;
        // The search control in a frame, without what the pill holds.
        const auto bareSearch = [&] {
            QList<QWidget*> held{header->clearSearchButton(), header->closeSearchButton()};
            if (shown.workspace->isShowingSearch() || header->searchOpenness() > 0)
                held.append(header->searchField());
            for (QFocusFrame* ring : window->findChildren<QFocusFrame*>())
                held.append(ring);
            unpainted.hold(held);
            const QImage bare = frameOf(window);
            unpainted.release();
            return Glyph::in(bare, QRect(slot->mapTo(window, QPoint()), slot->size()));
        };
        // The magnifier at rest, closed and open.
        const Glyph closed = bareSearch();
        Animations::setEnabled(false);
        QTest::keyClick(window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
        const Glyph open = bareSearch();
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        QCOMPARE(header->searchOpenness(), 0.0);
        Animations::setEnabled(true);
        QVERIFY(closed.points > 20 && open.points > 20);

        SteppedAnimationClock clock;
        const auto checkFrame = [&](const QString& when) {
            const QImage shot = frameOf(window);
            const Glyph glyph = bareSearch();
            // One magnifier, drawn whole: as strong as at rest, no bigger than at rest.
            QVERIFY2(glyph.strength >= std::min(closed.strength, open.strength) - 8
                         && glyph.points <= std::max(closed.points, open.points) * 11 / 10
                         && glyph.bounds.width() <= closed.bounds.width() + 1
                         && glyph.bounds.height() <= closed.bounds.height() + 1,
                     qPrintable(QStringLiteral("%1 (%2 open): a magnifier of %3 points in %4x%5 at strength %6, "
                                               "not one")
                                    .arg(when).arg(header->searchOpenness()).arg(glyph.points)
                                    .arg(glyph.bounds.width()).arg(glyph.bounds.height()).arg(glyph.strength)));
            QVERIFY2(differingPixels(shot, glyph.frame, glyph.bounds.adjusted(-1, -1, 1, 1)) == 0,
                     qPrintable(QStringLiteral("%1 (%2 open): drawn over the magnifier")
                                    .arg(when).arg(header->searchOpenness())));
        };

        // Each frame until the pill is at rest again.
        const auto checkFramesOf = [&](const QString& way) {
            for (int frame = 0; frame < 60 && (frame < 2 || clock.isRunning()); ++frame) {
                clock.step();
                checkFrame(QStringLiteral("%1, frame %2").arg(way).arg(frame));
                if (QTest::currentTestFailed())
                    return;
            }
        };

        if (byClick)
            QTest::mouseClick(header->searchButton(), Qt::LeftButton);
        else
            QTest::keyClick(window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(shown.workspace->isShowingSearch());
        checkFramesOf(QStringLiteral("opening"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(header->searchOpenness(), 1.0);
        QVERIFY(header->searchField()->hasFocus());

        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        QVERIFY(!shown.workspace->isShowingSearch());
        checkFramesOf(QStringLiteral("closing"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(header->searchOpenness(), 0.0);
        QVERIFY(header->searchButton()->isVisible());
    }

    // Escape typed into the window closes the search at any moment of its
    // opening, and empties the query typed so far; a card open for editing
    // meanwhile, whose Cancel answers Escape from anywhere, stays open.
    void escapeClosesTheSearchAtAnyMoment_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("editing");
        const QString nothing;
        QTest::newRow("at once") << 0 << nothing;
        QTest::newRow("first frame") << 1 << nothing;
        QTest::newRow("growing") << 4 << nothing;
        QTest::newRow("nearly open") << 12 << nothing;
        QTest::newRow("half a second") << 31 << nothing;
        QTest::newRow("at rest") << 60 << nothing;
        QTest::newRow("half a second, a card open for editing") << 31 << QStringLiteral("card");
        QTest::newRow("half a second, a new item being written") << 31 << QStringLiteral("composer");
    }
    void escapeClosesTheSearchAtAnyMoment()
    {
        QFETCH(int, frames);
        QFETCH(QString, editing);
        CardsShown shown({QStringLiteral("one")});
        QWidget* window = shown.view.get();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        WorkspaceHeaderView* header = shown.view->header();
        const QUuid card = shown.items.at(0).id;
        FloatingNewItemComposer* composer = shown.view->composer();
        if (editing == QStringLiteral("card")) {
            shown.list().setFocus(Qt::TabFocusReason);
            QTest::keyClick(window->windowHandle(), Qt::Key_Down);
            QTest::keyClick(window->windowHandle(), Qt::Key_Return);
            QTRY_VERIFY(shown.list().cardWidget(card));
        } else if (editing == QStringLiteral("composer")) {
            QTest::mouseClick(composer->addButton(), Qt::LeftButton, {}, composer->addButton()->rect().center());
            QTRY_COMPARE(composer->openness(), 1.0);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("water"));
        }

        SteppedAnimationClock clock;
        QTest::keyClick(window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClick(window->windowHandle(), Qt::Key_O);
        for (int frame = 0; frame < frames && (frame < 2 || clock.isRunning()); ++frame)
            clock.step();
        QCOMPARE(shown.harness.vm().searchQuery(), QStringLiteral("o"));
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        QVERIFY(!shown.workspace->isShowingSearch());
        QCOMPARE(shown.harness.vm().searchQuery(), QString());
        for (int frame = 0; frame < 60 && clock.isRunning(); ++frame)
            clock.step();
        QCOMPARE(header->searchOpenness(), 0.0);
        QVERIFY(header->searchButton()->isVisible());
        QVERIFY(!header->searchPill()->isVisible());
        // The Escape was the search's: an edit open meanwhile stays open.
        QCOMPARE(shown.list().cardWidget(card) != nullptr, editing == QStringLiteral("card"));
        QCOMPARE(shown.workspace->isShowingNewItemComposer(), editing == QStringLiteral("composer"));
    }

    // Reached with Tab, Down and Return open a card for editing: part-way,
    // the editor and the ring round its text show only within the card as
    // tall as it has come, and the card below moves down untouched. The
    // ring is round the text once the card has opened; Escape takes the
    // card back the same way.
    void editorAndItsRingGrowWithinTheCardOnTheWay()
    {
        useAppStyle();
        CardsShown shown({QStringLiteral("a short card"), QStringLiteral("the card below\nwith two lines")});
        ItemListView& list = shown.list();
        const QUuid card = shown.items.at(0).id;
        const QUuid below = shown.items.at(1).id;
        QWidget* viewport = list.viewport();
        QApplication::setActiveWindow(shown.view.get());
        QVERIFY(QTest::qWaitForWindowActive(shown.view.get()));
        list.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(list.currentIndex(), QModelIndex(list.listModel().indexOfItem(card)));
        const QImage belowLook = frameOf(viewport).copy(list.cardRectOf(below));

        SteppedAnimationClock clock;
        for (const bool opening : {true, false}) {
            if (opening)
                QTest::keyClick(&list, Qt::Key_Return);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            for (int frame = 0; frame < 40; ++frame) {
                const QImage shot = frameOf(viewport);
                QVERIFY2(differingPixels(shot.copy(list.cardRectOf(below)), belowLook, belowLook.rect()) == 0,
                         qPrintable(QStringLiteral("%1, frame %2: something is drawn over the card below")
                                        .arg(opening ? QStringLiteral("opening") : QStringLiteral("closing"))
                                        .arg(frame)));
                if (frame > 0 && !clock.isRunning())
                    break;
                clock.step();
            }
            if (opening) {
                QVERIFY(list.cardWidget(card));
                QVERIFY2(!ringPixels(frameOf(viewport), list.cardRectOf(card)).isEmpty(),
                         "the opened editor's text has its ring");
            }
        }
        QVERIFY(!list.cardWidget(card));
    }

private:
    // All three items done, the last two archived, on the Done tab.
    static void showDoneWithTheLastTwoArchived(CardsShown& shown)
    {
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
    }

    static void useAppStyle()
    {
        if (qobject_cast<AppStyle*>(QApplication::style()))
            return;
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(new AppStyle(fusion));
    }
};

QTEST_MAIN(WorkspaceMotionTest)
#include "WorkspaceMotionTest.moc"
