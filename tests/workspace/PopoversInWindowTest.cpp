/*
 * Opens each kind of popover in a real workspace window, by sending it input events, and checks
 * that the popover lies wholly inside that window and leaves the clicked point or caret uncovered.
 * The entry point first describes a large offscreen screen in a config file, which Qt reads as the
 * application starts. The data rows cross window sizes with popovers and card positions. For each
 * row the test builds the window, lets a helper choose a card and send the events, then compares
 * rectangles in global coordinates.
 */
#include "workspace/AssigneeFilterButton.h"
#include "workspace/FloatingNewItemComposer.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"
#include "workspace/WorkspaceHeaderView.h"

#include "CardsShown.h"
#include "cards/CardContextMenu.h"
#include "cards/ItemCardDelegate.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"
#include "text/EditorView.h"
#include "text/EmojiPalette.h"
#include "text/MarkdownTextEditor.h"
#include "ui/Animations.h"
#include "ui/Popover.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace pellor;
using namespace pellor::test;

namespace {

// The first three open from a card and are tested near both ends of the list. The last two have an
// anchor of their own and go with Near::none.
enum class Opened { details, assigneePicker, mentionCard, colonPalette, assigneeFilter };
enum class Near { topCard, bottomCard, none };

// A screen much larger than any window here, so that a popover placed
// against the screen alone shows up as one outside its window.
constexpr QSize screenSize(1920, 1200);
// The largest window, 1300x900, ends at 1600,1100 from here, which leaves 320 points of screen to
// its right and 100 below. A popover can therefore leave the window and still be on the screen.
constexpr QPoint windowAt(300, 200);

// The popover a user's events opened, and the point it must leave in sight.
struct Shown {
    // Turns null if the popover is deleted while the test waits.
    QPointer<QWidget> popover;
    QPoint anchor; // global
};

// For example "300,200 900x600", for the failure messages.
QString describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

// QTest::addColumn and QFETCH need both enums as metatypes, and the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Opened)
Q_DECLARE_METATYPE(Near)

// Every popover opens inside the window it belongs to where it fits there,
// whatever the window's size and wherever its anchor lies.
class PopoversInWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The test reads a popover's geometry as soon as it is visible, so nothing may still be
        // moving it.
        Animations::setEnabled(false);
        // Fails at once if the config written in main did not take effect, since the margins round
        // the windows depend on this size.
        QVERIFY(QGuiApplication::primaryScreen()->geometry().size() == screenSize);
    }

    // Three windows, each with three card popovers at two positions and two others, give 3 * (3 *
    // 2 + 2) = 24 rows.
    void opensInsideItsWindow_data()
    {
        QTest::addColumn<Opened>("opened");
        QTest::addColumn<Near>("near");
        QTest::addColumn<QSize>("window");
        const QList<QPair<const char*, QSize>> windows = {
            {"900x600", QSize(900, 600)}, {"small", QSize(620, 460)}, {"large", QSize(1300, 900)}};
        const QList<QPair<const char*, Opened>> onCards = {
            {"details", Opened::details}, {"assignee picker", Opened::assigneePicker}, {"mention card", Opened::mentionCard}};
        for (const auto& [size, window] : windows) {
            for (const auto& [name, opened] : onCards) {
                QTest::addRow("%s, top card, %s", name, size) << opened << Near::topCard << window;
                QTest::addRow("%s, bottom card, %s", name, size) << opened << Near::bottomCard << window;
            }
            QTest::addRow("colon palette, %s", size) << Opened::colonPalette << Near::none << window;
            QTest::addRow("assignee filter, %s", size) << Opened::assigneeFilter << Near::none << window;
        }
    }
    void opensInsideItsWindow()
    {
        QFETCH(Opened, opened);
        QFETCH(Near, near);
        QFETCH(QSize, window);
        QStringList contents;
        for (int i = 0; i < 14; ++i)
            contents << QStringLiteral("@ada and @grace, note %1").arg(i);
        CardsShown shown(contents);
        shown.view->move(windowAt);
        shown.view->resize(window);
        QVERIFY(waitUntil([&] { return shown.view->size() == window; }));
        QApplication::setActiveWindow(shown.view.get());
        // The click points are worked out from card rectangles, which must be valid first.
        QVERIFY(waitUntil([&] { return shown.list().cardRectOf(shown.items.first().id).isValid(); }));

        Shown popover;
        open(shown, opened, near, popover);
        // A QVERIFY that fails inside open() returns only from open(), leaving the pointer null,
        // so the test has to stop here itself.
        QVERIFY(popover.popover);
        QVERIFY(waitUntil([&] { return popover.popover && popover.popover->isVisible(); }));
        const QRect area = shown.view->geometry();
        const QRect placed = popover.popover->geometry();
        // QRect::contains accepts shared edges: a popover flush with the window's border passes.
        QVERIFY2(area.contains(placed),
                 qPrintable(QStringLiteral("popover at %1 out of the window at %2").arg(describe(placed), describe(area))));
        QVERIFY2(!placed.contains(popover.anchor), qPrintable(QStringLiteral("popover at %1 covers its anchor").arg(describe(placed))));
        popover.popover->close();
    }

private:
    // The lowest card wholly in sight and clear of the composer, after
    // scrolling to the end; or the first card.
    static Item cardNear(CardsShown& shown, Near near)
    {
        ItemListView& list = shown.list();
        if (near == Near::topCard)
            return shown.items.first();
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        QWidget* composer = shown.view->composer();
        // The composer's corner goes up to the view's coordinates and down into the viewport's,
        // where the card rectangles are. The view must be an ancestor of both.
        const QRect composerArea(list.viewport()->mapFrom(shown.view.get(), composer->mapTo(shown.view.get(), QPoint())),
                                 composer->size());
        std::optional<Item> lowest;
        for (const Item& item : shown.items) {
            const QRect card = list.cardRectOf(item.id);
            // A click on a card under the composer would land on the composer instead.
            if (!card.isValid() || !list.viewport()->rect().contains(card) || card.intersects(composerArea))
                continue;
            // A larger top is lower on the screen, so the result does not depend on the order of
            // the items.
            if (!lowest || card.top() > list.cardRectOf(lowest->id).top())
                lowest = item;
        }
        if (!lowest)
            return shown.items.last();
        return *lowest;
    }

    // The pointer rests on `point` of the list's viewport.
    static void restAt(QWidget* viewport, const QPoint& point)
    {
        // sendEvent delivers the move before it returns, so the viewport has handled it by the
        // time the caller clicks.
        QCursor::setPos(viewport->mapToGlobal(point));
        QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }

    // Each case waits for its popover to exist and then records it with its global anchor. The
    // result comes back through a parameter because QVERIFY needs a function returning void.
    static void open(CardsShown& shown, Opened opened, Near near, Shown& shownPopover)
    {
        ItemListView& list = shown.list();
        QWidget* viewport = list.viewport();
        switch (opened) {
        case Opened::details: {
            const Item item = cardNear(shown, near);
            const QPoint point = shown.cardCentre(item.id);
            // The card's menu, then its "Show details" clicked.
            QTimer::singleShot(0, [] {
                // Queued before the right click is sent, so this still runs if the menu keeps that
                // call in an event loop of its own.
                auto* menu = qobject_cast<CardContextMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                for (QAction* action : menu->actions()) {
                    if (action->text() == QStringLiteral("Show details"))
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                }
            });
            QContextMenuEvent rightClick(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
            QApplication::sendEvent(viewport, &rightClick);
            QVERIFY(waitUntil([&] { return list.detailsPopover() != nullptr; }));
            shownPopover = {list.detailsPopover(), viewport->mapToGlobal(point)};
            return;
        }
        case Opened::assigneePicker: {
            const Item item = cardNear(shown, near);
            const QPoint point =
                ItemCardDelegate::assigneeButtonRect(QRectF(list.cardRectOf(item.id))).center().toPoint();
            restAt(viewport, point);
            QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
            QVERIFY(waitUntil([&] { return list.assigneePopover() != nullptr; }));
            shownPopover = {list.assigneePopover(), viewport->mapToGlobal(point)};
            return;
        }
        case Opened::mentionCard: {
            const Item item = cardNear(shown, near);
            const QPoint point = shown.textCentre(item, QStringLiteral("@ada"));
            QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
            QVERIFY(waitUntil([&] { return list.mentionPopover() != nullptr; }));
            shownPopover = {list.mentionPopover(), viewport->mapToGlobal(point)};
            return;
        }
        case Opened::colonPalette: {
            FloatingNewItemComposer* composer = shown.view->composer();
            QTest::mouseClick(composer->addButton(), Qt::LeftButton, {}, composer->addButton()->rect().center());
            EditorView* editor = composer->editor();
            // The keys go straight to the text view, which must be shown and focused before typing
            // starts.
            QVERIFY(waitUntil([&] { return editor->isVisible() && editor->textView()->hasFocus(); }));
            QTest::keyClicks(editor->textView(), QStringLiteral("Pick :sm"), {}, 20);
            QVERIFY(waitUntil([&] { return editor->emojiPalette() != nullptr; }));
            const QRect caret = editor->textView()->caretRect();
            // The palette's top-level window is what gets compared with the workspace window. The
            // caret is read after typing, so the anchor is where the text ends.
            shownPopover = {editor->emojiPalette()->window(), editor->textView()->mapToGlobal(caret.center())};
            return;
        }
        case Opened::assigneeFilter: {
            AssigneeFilterButton* filter = shown.view->header()->assigneeFilter();
            QTest::mouseClick(filter, Qt::LeftButton, {}, filter->rect().center());
            QVERIFY(waitUntil([&] { return filter->popover() != nullptr; }));
            shownPopover = {filter->popover(), filter->mapToGlobal(filter->rect().center())};
            return;
        }
        }
    }
};

// The offscreen platform's screen is made larger than its default, before
// the application starts.
int main(int argc, char** argv)
{
    // Declared before the application, so it is destroyed after it and the config file is there
    // when Qt reads it.
    const ScratchFolder folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QStringLiteral(R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(screenSize.width())
                   .arg(screenSize.height())
                   .toUtf8());
    // Closing flushes the text to disk before the platform plugin opens the file.
    file.close();
    // The platform is chosen while QApplication is constructed, so setting this any later would
    // have no effect.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    PopoversInWindowTest test;
    // QTEST_MAIN would construct the application itself, with no place for the steps above.
    return QTest::qExec(&test, argc, argv);
}

#include "PopoversInWindowTest.moc"
