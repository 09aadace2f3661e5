/*
 * Opens the item editor in a shown main window at several widths and measures its footer. One test
 * opens the new-item composer by button or shortcut, the other a stored card's editor by double
 * click. Both set up the window through showAt() and end in checkFooter(), which compares
 * rectangles in window coordinates. Geometry is read after the editor shows and the event loop has
 * run briefly, since earlier values may not be final.
 */
#include "app/MainWindowWorld.h"

#include "app/ContentView.h"
#include "app/ContentViewModel.h"
#include "text/EditorView.h"
#include "text/EmojiPickerView.h"
#include "ui/ActionButton.h"
#include "ui/ActionButtonStyle.h"
#include "ui/Animations.h"
#include "ui/IconButton.h"
#include "workspace/FloatingNewItemComposer.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"

#include <QLabel>
#include <QSplitter>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

// The ways a row can open the composer: a click on its add button or the keyboard shortcut.
enum class Opener { addButton, ctrlN };

// Formats a rectangle for failure messages: x 10, y 20, width 300, height 40 reads "10,20 300x40".
QString describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// A footer control's rectangle in the window's coordinates.
QRect inWindow(const QWidget* widget, const QWidget* window)
{
    // mapTo() needs `window` to be an ancestor of `widget`. Sharing one coordinate system is what
    // lets rectangles from different parents be compared.
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

} // namespace

// Lets the enum be stored as a test data column and fetched again.
Q_DECLARE_METATYPE(Opener)

// The new-item composer's footer in the main window, at the window's
// smallest width and up: its controls side by side, each whole and readable.
class ComposerFooterWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so that widgets aren't measured partway through an
    // animation.
    void initTestCase() { Animations::setEnabled(false); }

    void footerFitsTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sidebarShown");
        QTest::addColumn<Opener>("opener");
        // How far the sidebar's edge is dragged to the right first.
        QTest::addColumn<int>("sidebarDrag");
        // A width of 0 is the narrowest the window allows.
        QTest::newRow("narrowest, sidebar, add button") << 0 << true << Opener::addButton << 0;
        QTest::newRow("narrowest, sidebar, ctrl+n") << 0 << true << Opener::ctrlN << 0;
        // A wider sidebar takes its space from the workspace, so this row squeezes the footer more
        // than the window's 800 px suggest.
        QTest::newRow("800, sidebar dragged wider, add button") << 800 << true << Opener::addButton << 200;
        QTest::newRow("700, sidebar, add button") << 700 << true << Opener::addButton << 0;
        QTest::newRow("900, sidebar, ctrl+n") << 900 << true << Opener::ctrlN << 0;
        QTest::newRow("narrowest, no sidebar, add button") << 0 << false << Opener::addButton << 0;
    }

    void footerFitsTheWindow()
    {
        QFETCH(int, width);
        QFETCH(bool, sidebarShown);
        QFETCH(Opener, opener);
        QFETCH(int, sidebarDrag);

        MainWindowWorld world;
        const Board board = world.store(QStringLiteral("Launch plan"), false);
        showAt(world, board, width, sidebarDrag);
        // A failed check inside showAt() returns only from showAt(). Without this test the
        // function would carry on with a window that isn't set up.
        if (QTest::currentTestFailed())
            return;
        MainWindow* window = world.window;
        if (!sidebarShown) {
            // The sidebar is toggled from the keyboard, and the wait makes sure the model reports
            // it hidden before the composer is opened.
            QTest::keyClick(window, Qt::Key_QuoteLeft, Qt::ControlModifier);
            QTRY_VERIFY(window->content()->model().isSidebarHidden());
        }

        FloatingNewItemComposer* composer = window->content()->workspace()->composer();
        if (opener == Opener::addButton) {
            ComposerAddButton* add = composer->findChild<ComposerAddButton*>();
            QVERIFY(add && add->isVisible());
            QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
        } else {
            QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        }
        EditorView* editor = composer->editor();
        QTRY_VERIFY(editor->isVisible() && editor->cancelButton()->isVisible());
        // Keeps the event loop running for 50 ms, so pending layout work can finish before the
        // footer is measured.
        QTest::qWait(50);

        checkFooter(editor, window);
    }

    // The same footer on a card's own editor, opened with a double click.
    void cardEditorFooterFitsTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("sidebarDrag");
        QTest::newRow("narrowest") << 0 << 0;
        QTest::newRow("800, sidebar dragged wider") << 800 << 200;
        QTest::newRow("900") << 900 << 0;
    }

    void cardEditorFooterFitsTheWindow()
    {
        QFETCH(int, width);
        QFETCH(int, sidebarDrag);

        MainWindowWorld world;
        const Board board = world.store(QStringLiteral("Launch plan"), false);
        const Item item = world.storeItem(board, QStringLiteral("Book the venue"), ItemStatus::inProgress);
        showAt(world, board, width, sidebarDrag);
        if (QTest::currentTestFailed())
            return;
        MainWindow* window = world.window;

        ItemListView* list = window->content()->workspace()->itemList();
        // An empty rectangle means the card has no place in the list yet, and a click at its
        // centre would miss it.
        QTRY_VERIFY(!list->cardRectOf(item.id).isEmpty());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->cardRectOf(item.id).center());
        EditorView* editor = nullptr;
        // The assignment inside the condition is deliberate: the macro evaluates it again on each
        // try, so the card's widget is looked up afresh until it is a visible EditorView. On
        // success `editor` keeps that widget.
        QTRY_VERIFY((editor = qobject_cast<EditorView*>(list->cardWidget(item.id))) && editor->isVisible());
        QTest::qWait(50);
        checkFooter(editor, window);
    }

private:
    // The window on `board`, `width` wide, its sidebar's edge dragged `sidebarDrag` to the right.
    static void showAt(MainWindowWorld& world, const Board& board, int width, int sidebarDrag)
    {
        world.showActiveOn(board);
        if (width == 0)
            width = world.window->minimumWidth();
        world.window->resize(width, 520);
        // Resizing can take effect late, hence the wait. It also guards the row's meaning: were
        // the window's minimum above 700, the 700 row would fail here instead of measuring a wider
        // window.
        QTRY_COMPARE(world.window->width(), width);
        if (sidebarDrag != 0)
            dragSidebarEdge(world.window, sidebarDrag);
    }

    static void dragSidebarEdge(MainWindow* window, int by)
    {
        QSplitter* split = window->content()->findChild<QSplitter*>();
        QVERIFY(split);
        // A splitter's handle 0 is always hidden, so handle 1, between the first two panes, is the
        // one to drag.
        QSplitterHandle* edge = split->handle(1);
        const int before = window->content()->sidebarWidth();
        const QPoint grip = edge->rect().center();
        QTest::mousePress(edge, Qt::LeftButton, {}, grip);
        // Moves in two steps, for 200 first to +100 and then to +200. Positions are relative to
        // the handle, which may itself move during the drag, so the distance travelled need not
        // equal `by`.
        QTest::mouseMove(edge, grip + QPoint(by / 2, 0), 20);
        QTest::mouseMove(edge, grip + QPoint(by, 0), 20);
        QTest::mouseRelease(edge, Qt::LeftButton, {}, grip + QPoint(by, 0), 20);
        // Asks only for some growth, not an exact width. A failure here also reaches the callers
        // through currentTestFailed().
        QVERIFY2(window->content()->sidebarWidth() > before, "the sidebar widened");
    }

    // No two of the footer's controls overlap, each shows whole inside the
    // workspace, and each button holds its label.
    static void checkFooter(EditorView* editor, MainWindow* window)
    {
        // Pairs each widget with a name, so that a failure message can tell which control is at
        // fault.
        struct Control {
            QString name;
            QWidget* widget;
        };
        const QList<Control> footer{{QStringLiteral("counter"), editor->counterLabel()},
                                    {QStringLiteral("cheatsheet"), editor->findChild<IconButton*>()},
                                    {QStringLiteral("emoji"), editor->emojiButton()},
                                    {QStringLiteral("primary"), editor->primaryButton()},
                                    {QStringLiteral("cancel"), editor->cancelButton()}};
        // Where the workspace shows: the composer is drawn inside it, never over the sidebar.
        const QRect shown = inWindow(window->content()->workspace(), window) & window->rect();
        for (qsizetype i = 0; i < footer.size(); ++i) {
            const Control& control = footer[i];
            QVERIFY2(control.widget && control.widget->isVisible(), qPrintable(control.name));
            const QRect rect = inWindow(control.widget, window);
            // Touching the workspace's edge still counts as inside; one pixel beyond it fails.
            QVERIFY2(shown.contains(rect), qPrintable(control.name + QStringLiteral(" at ") + describe(rect)
                                                      + QStringLiteral(" outside ") + describe(shown)));
            // Starting after `i` compares each pair once, ten pairs for the five controls.
            // Neighbours may touch: one covering x 0 to 99 doesn't intersect one starting at 100.
            for (qsizetype j = i + 1; j < footer.size(); ++j) {
                const QRect other = inWindow(footer[j].widget, window);
                QVERIFY2(!rect.intersects(other), qPrintable(control.name + QStringLiteral(" ") + describe(rect)
                                                             + QStringLiteral(" overlaps ") + footer[j].name
                                                             + QStringLiteral(" ") + describe(other)));
            }
        }
        // Each button holds its whole label and the padding either side.
        for (ActionButton* button : {editor->primaryButton(), editor->cancelButton()}) {
            // Works on a copy of the button's font, set to the style's point size and weight, so
            // the text is measured at those values and the button itself stays unchanged.
            QFont label = button->font();
            label.setPointSizeF(ActionButtonStyle::fontPointSize);
            label.setWeight(QFont::DemiBold);
            // Padding counts on both sides: a 50 px label with 12 px padding would need 74 px.
            const int needed = QFontMetrics(label).horizontalAdvance(button->text()) + 2 * ActionButtonStyle::horizontalPadding;
            QVERIFY2(button->width() >= needed, qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3")
                                                               .arg(button->text())
                                                               .arg(needed)
                                                               .arg(button->width())));
        }
        // The text area takes the editor's width, not less than the footer's.
        QVERIFY(shown.contains(inWindow(editor, window)));
    }
};
// Runs the private slots as tests, each with the rows of its _data slot if it has one. The helpers
// under plain `private` are not slots, so they run only when called.
QTEST_MAIN(ComposerFooterWindowTest)
#include "ComposerFooterWindowTest.moc"
