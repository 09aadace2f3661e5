#include "app/ContentViewModel.h"
#include "app/MainWindowWorld.h"
#include "boards/BoardViewModel.h"
#include "persistence/LocalStoreKey.h"
#include "persistence/SidebarEntryStorage.h"
#include "sidebar/RailButton.h"
#include "sidebar/RailView.h"
#include "sidebar/SidebarHeaderSection.h"
#include "sidebar/SidebarListView.h"
#include "sidebar/SidebarMainHeader.h"
#include "sidebar/SidebarMenuRow.h"
#include "sidebar/SidebarRow.h"
#include "text/EditorView.h"
#include "text/EmojiPickerView.h"
#include "text/MarkdownCheatsheetView.h"
#include "text/MarkdownTextEditor.h"
#include "ui/Animations.h"
#include "ui/Palette.h"
#include "workspace/FloatingNewItemComposer.h"
#include "workspace/ItemColumnViewModel.h"
#include "workspace/ItemListModel.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"
#include "workspace/SearchField.h"
#include "workspace/StatusTabsView.h"
#include "workspace/WorkspaceHeaderView.h"
#include "workspace/WorkspaceViewModel.h"

#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <functional>

using namespace pellor;
using namespace pellor::test;

namespace {

QRect inWindow(QWidget* widget, const QRect& rect)
{
    return QRect(widget->mapTo(widget->window(), rect.topLeft()), rect.size());
}

// Runs `step` once the next popup is open (a menu's exec does not return until it closes).
void whenPopupOpens(std::function<void(QWidget*)> step)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            poll->stop();
            poll->deleteLater();
            step(popup);
        }
    });
    poll->start();
}

} // namespace

// The main window from the keyboard alone: where focus starts and returns,
// the menus, Return on buttons, the archived section and the sidebar's
// dividers, each driven by the keys a user presses.
class WindowKeysTest : public QObject {
    Q_OBJECT

    struct World : MainWindowWorld {
        Board notes;
        explicit World(bool signedIn = false)
            : MainWindowWorld(signedIn)
        {
            notes = store(QStringLiteral("Notes"), false);
        }
        void show() { showActiveOn(notes); }
        ContentView* content() const { return window->content(); }
        MainContentView* workspace() const { return content()->workspace(); }
        ItemListView* list() const { return workspace()->itemList(); }
        QWidget* focus() const { return QApplication::focusWidget(); }
        void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
        {
            QTest::keyClick(focus() ? focus() : window, key, modifiers);
        }
        // Tab from the status tabs, as a user reaches the list.
        void tabInto(QWidget* target)
        {
            workspace()->tabs()->setFocus(Qt::TabFocusReason);
            for (int stop = 0; stop < 20 && focus() != target; ++stop)
                press(Qt::Key_Tab);
            QCOMPARE(focus(), target);
        }
        ItemListModel::RowKind currentKind() const
        {
            return list()->listModel().row(list()->currentIndex().row()).kind;
        }
    };

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    // Work starts in the items, and focus comes back to them when the search
    // closes with Escape and when the composer folds away.
    void focusStartsInTheItemsAndReturnsThere()
    {
        World world;
        world.storeItem(world.notes, QStringLiteral("Water the plants"), ItemStatus::inProgress);
        world.show();
        QCOMPARE(world.focus(), world.list());

        world.press(Qt::Key_F, Qt::ControlModifier);
        SearchField* field = world.workspace()->header()->searchField();
        QTRY_COMPARE(world.focus(), static_cast<QWidget*>(field));
        QTest::keyClicks(field, QStringLiteral("plants"));
        world.press(Qt::Key_Escape);
        QTRY_VERIFY(!field->isVisible());
        QCOMPARE(world.focus(), world.list());

        // The first arrow shows the ring on the card the keys are on, the
        // first one, rather than moving past it unseen.
        world.press(Qt::Key_Down);
        QCOMPARE(world.currentKind(), ItemListModel::RowKind::item);
        QCOMPARE(world.list()->currentIndex().row(), 0);
        QVERIFY(accentPixels(world.window, inWindow(world.list()->viewport(),
                                                    world.list()->visualRect(world.list()->currentIndex())))
                >= 40);

        world.press(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(world.workspace()->composer()->isComposerVisible());
        QTRY_VERIFY(world.workspace()->composer()->isAncestorOf(world.focus()));
        world.press(Qt::Key_Escape);
        QTRY_VERIFY(!world.workspace()->composer()->isComposerVisible());
        QCOMPARE(world.focus(), world.list());
    }

    // Down from the last card reaches "Archived (n)", which shows the ring;
    // Return opens it and its cards are reached in turn. Archiving the card
    // in focus leaves the ring on a neighbour.
    void archivedSectionFromTheKeyboard()
    {
        World world;
        const Item done = world.storeItem(world.notes, QStringLiteral("Send the forms"), ItemStatus::done);
        const Item old = world.storeItem(world.notes, QStringLiteral("Old news"), ItemStatus::done, true);
        world.show();
        ItemListView* list = world.list();
        world.tabInto(list);
        // Another tab starts the keys on its first card.
        world.press(Qt::Key_3, Qt::ControlModifier);
        QTRY_COMPARE(world.workspace()->workspace().currentView(), ViewMode::done);
        QTRY_VERIFY(list->cardRectOf(done.id).isValid());
        QCOMPARE(world.focus(), static_cast<QWidget*>(list));
        QCOMPARE(world.currentKind(), ItemListModel::RowKind::item);

        world.press(Qt::Key_Down);
        QCOMPARE(world.currentKind(), ItemListModel::RowKind::archivedHeader);
        const QRect header = inWindow(list->viewport(), list->visualRect(list->currentIndex()));
        QVERIFY2(accentPixels(world.window, header) >= 40, "no ring on the archived header");
        world.press(Qt::Key_Down); // nothing below a closed section to stop on
        QCOMPARE(world.currentKind(), ItemListModel::RowKind::archivedHeader);

        world.press(Qt::Key_Return);
        QTRY_VERIFY(!world.workspace()->workspace().column().isArchivedSectionCollapsed());
        QTRY_VERIFY(list->cardRectOf(old.id).isValid());
        world.press(Qt::Key_Down);
        QCOMPARE(world.currentKind(), ItemListModel::RowKind::archivedItem);
        QCOMPARE(list->listModel().row(list->currentIndex().row()).item.id, old.id);
        QVERIFY(accentPixels(world.window, inWindow(list->viewport(), list->cardRectOf(old.id).adjusted(-4, -4, 4, 4)))
                >= 40);
        world.press(Qt::Key_Space); // Space closes the section again from its header only
        world.press(Qt::Key_Up);
        world.press(Qt::Key_Space);
        QTRY_VERIFY(world.workspace()->workspace().column().isArchivedSectionCollapsed());

        // Archive the active card from its menu (Shift+F10, then the arrows and Return).
        world.press(Qt::Key_Up);
        QCOMPARE(list->listModel().row(list->currentIndex().row()).item.id, done.id);
        whenPopupOpens([](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            QVERIFY(menu);
            for (QAction* action : menu->actions()) {
                if (action->text().contains(QStringLiteral("Archive"))) {
                    menu->setActiveAction(action);
                    break;
                }
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        world.press(Qt::Key_F10, Qt::ShiftModifier);
        const auto archivedNow = [&] {
            const QList<Item>& items = world.app->boardViewModel().selectedBoard().items;
            return std::any_of(items.cbegin(), items.cend(),
                               [&](const Item& item) { return item.id == done.id && item.archivedAt; });
        };
        QTRY_VERIFY(archivedNow());
        QTRY_VERIFY(!list->cardRectOf(done.id).isValid());
        // The window is active again once the menu has gone (the window
        // manager's part, which the offscreen platform does late or not at all).
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QApplication::setActiveWindow(world.window);
        QTRY_COMPARE(world.focus(), static_cast<QWidget*>(list));
        QVERIFY(list->currentIndex().isValid());
        QCOMPARE(world.currentKind(), ItemListModel::RowKind::archivedHeader);
        QTRY_VERIFY(accentPixels(world.window, inWindow(list->viewport(), list->visualRect(list->currentIndex()))) >= 40);
    }

    // An item just added holds the ring; leaving a card's inline editor, by
    // Escape or by saving, gives the keys back to that card, and the arrows
    // go on from it.
    void keysComeBackToTheCardJustEdited()
    {
        World world;
        world.show();
        world.press(Qt::Key_1, Qt::ControlModifier);
        QTRY_COMPARE(world.workspace()->workspace().currentView(), ViewMode::todo);
        ItemListView* list = world.list();
        FloatingNewItemComposer* composer = world.workspace()->composer();
        const auto currentItem = [&]() -> Item {
            const QModelIndex current = list->currentIndex();
            return current.isValid() ? list->listModel().row(current.row()).item : Item{};
        };
        const auto ringOn = [&](const QUuid& id) {
            return accentPixels(world.window, inWindow(list->viewport(), list->cardRectOf(id).adjusted(-4, -4, 4, 4)));
        };

        const QStringList added{QStringLiteral("Buy milk"), QStringLiteral("Call the bank"), QStringLiteral("Book a table")};
        for (const QString& text : added) {
            world.press(Qt::Key_N, Qt::ControlModifier);
            QTRY_VERIFY(composer->isComposerVisible());
            QTRY_VERIFY(composer->isAncestorOf(world.focus()));
            QTest::keyClicks(world.focus(), text, Qt::NoModifier, 10);
            world.press(Qt::Key_Return, Qt::ControlModifier);
            QTRY_COMPARE(world.focus(), static_cast<QWidget*>(list));
            // The ring goes to the item just added, not to one added before.
            QTRY_COMPARE(currentItem().content, text);
        }
        QTRY_VERIFY(ringOn(currentItem().id) >= 40);
        // A short column shows its latest rows a page step later.
        QTRY_VERIFY(!world.workspace()->workspace().column().isLoadingMore());

        // Escape closes the editor: the card keeps the keys.
        world.press(Qt::Key_Down);
        const Item edited = currentItem();
        QVERIFY(!edited.id.isNull());
        world.press(Qt::Key_Return);
        QTRY_VERIFY(list->cardWidget(edited.id) && list->cardWidget(edited.id)->isAncestorOf(world.focus()));
        QTest::qWait(20);
        world.press(Qt::Key_Escape);
        QTRY_VERIFY(!list->cardWidget(edited.id));
        QCOMPARE(world.focus(), static_cast<QWidget*>(list));
        QCOMPARE(currentItem().id, edited.id);
        QTRY_VERIFY(ringOn(edited.id) >= 40);
        const int editedRow = list->currentIndex().row();
        world.press(Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), editedRow + 1);

        // Saving with Ctrl+Return: the saved card keeps the keys too.
        const Item saved = currentItem();
        world.press(Qt::Key_Return);
        QTRY_VERIFY(list->cardWidget(saved.id) && list->cardWidget(saved.id)->isAncestorOf(world.focus()));
        QTest::keyClicks(world.focus(), QStringLiteral(" today"), Qt::NoModifier, 10);
        // Ctrl+Tab leaves the card's text for its own buttons, the editor still open.
        world.press(Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(world.focus() && list->cardWidget(saved.id)->isAncestorOf(world.focus()));
        QCOMPARE(world.focus()->accessibleName(), QStringLiteral("Show Markdown cheatsheet"));
        world.press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!list->cardWidget(saved.id));
        QTRY_COMPARE(currentItem().content, saved.content + QStringLiteral(" today"));
        QCOMPARE(world.focus(), static_cast<QWidget*>(list));
        QCOMPARE(currentItem().id, saved.id);
        QTRY_VERIFY(ringOn(saved.id) >= 40);
        world.press(Qt::Key_Up);
        QCOMPARE(currentItem().id, edited.id);
    }

    // Tab types a tab in the composer; Ctrl+Tab leaves the text for its
    // cheat-sheet and emoji buttons, which show the ring and open with
    // Return; the emoji picked goes into the text. Ctrl+Shift+Tab leaves backwards.
    void composerToolsFromTheKeyboard()
    {
        World world;
        world.show();
        world.press(Qt::Key_N, Qt::ControlModifier);
        FloatingNewItemComposer* composer = world.workspace()->composer();
        QTRY_VERIFY(composer->isComposerVisible());
        EditorView* editor = composer->editor();
        QTRY_COMPARE(world.focus(), static_cast<QWidget*>(editor->textView()));
        QTest::keyClicks(world.focus(), QStringLiteral("Pack"), Qt::NoModifier, 10);
        const auto ringRound = [&](QWidget* control) {
            return accentPixels(world.window, inWindow(control->parentWidget(), control->geometry().adjusted(-4, -4, 4, 4)));
        };

        world.press(Qt::Key_Tab, Qt::ControlModifier);
        QWidget* cheatsheet = world.focus();
        QVERIFY(cheatsheet && editor->isAncestorOf(cheatsheet));
        QCOMPARE(cheatsheet->accessibleName(), QStringLiteral("Show Markdown cheatsheet"));
        QTRY_VERIFY(ringRound(cheatsheet) >= 20);
        world.press(Qt::Key_Return);
        QTRY_VERIFY(QApplication::activePopupWidget()
                    && QApplication::activePopupWidget()->findChild<MarkdownCheatsheetView*>());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTRY_COMPARE(world.focus(), cheatsheet);

        world.press(Qt::Key_Tab);
        QCOMPARE(world.focus(), static_cast<QWidget*>(editor->emojiButton()));
        QTRY_VERIFY(ringRound(editor->emojiButton()) >= 20);
        world.press(Qt::Key_Space);
        QTRY_VERIFY(editor->emojiButton()->palette() && editor->emojiButton()->palette()->isVisible());
        QTest::keyClick(editor->emojiButton()->palette(), Qt::Key_Escape);
        QTRY_VERIFY(!editor->emojiButton()->palette());
        QApplication::setActiveWindow(world.window);
        QTRY_COMPARE(world.focus(), static_cast<QWidget*>(editor->emojiButton()));
        world.press(Qt::Key_Return);
        QTRY_VERIFY(editor->emojiButton()->palette() && editor->emojiButton()->palette()->isAncestorOf(world.focus()));
        QTest::keyClick(world.focus(), Qt::Key_Return); // the first emoji
        QTRY_COMPARE(world.focus(), static_cast<QWidget*>(editor->textView()));
        QVERIFY2(editor->text().startsWith(QStringLiteral("Pack")) && editor->text().size() > 4, qPrintable(editor->text()));
        QVERIFY(composer->isComposerVisible());

        const QString typed = editor->text();
        world.press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(world.focus() && !editor->isAncestorOf(world.focus()));
        QCOMPARE(editor->text(), typed);
    }

    // An empty tab's list still shows where focus is: the ring goes round the column.
    void emptyTabShowsItsRing()
    {
        World world;
        world.show();
        world.press(Qt::Key_1, Qt::ControlModifier);
        QTRY_COMPARE(world.workspace()->workspace().currentView(), ViewMode::todo);
        ItemListView* list = world.list();
        world.tabInto(list);
        QTRY_VERIFY(accentPixels(world.window, inWindow(list, list->rect())) >= 200);
        // A click ends keyboard use, and the ring goes.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(40, 200));
        QTRY_COMPARE(accentPixels(world.window, inWindow(list, list->rect())), 0);
    }

    // The ring round + stands apart from the button's fill, whatever the tab's colour.
    void composerButtonRingStandsApart()
    {
        World world;
        world.show();
        ComposerAddButton* add = world.workspace()->composer()->addButton();
        add->setFocus(Qt::TabFocusReason);
        QTest::qWait(50);
        const QImage picture = add->grab().toImage();
        // Along a line from the centre to the right edge: fill, then a band of
        // the column's colour, then the ring.
        const QPoint centre = QRect(ComposerAddButton::shadowMargin, ComposerAddButton::shadowMargin - 6,
                                    ComposerAddButton::diameter, ComposerAddButton::diameter)
                                  .center();
        const QColor background = Palette::mainContentBackground();
        const QColor accent = Palette::accentColor();
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
        };
        bool band = false;
        bool ringAfterBand = false;
        for (int x = centre.x() + ComposerAddButton::diameter / 2 - 2; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, centre.y());
            if (near(pixel, background))
                band = true;
            else if (band && near(pixel, accent))
                ringAfterBand = true;
        }
        QVERIFY(band);
        QVERIFY(ringAfterBand);
    }

    // F10 opens the first menu; Alt with a menu's letter opens that menu,
    // so a command without a shortcut is reached too.
    void menusOpenFromTheKeyboard()
    {
        World world(true);
        world.show();
        world.press(Qt::Key_F10);
        QTRY_VERIFY(QApplication::activePopupWidget());
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("&Pellor"));
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget() || !menu->isVisible());
        if (QApplication::activePopupWidget())
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);

        QTRY_VERIFY(!QApplication::activePopupWidget());
        // The letters show while Alt is held, not before.
        QMenuBar* bar = world.window->menuBar();
        if (bar->activeAction())
            QTest::keyClick(bar, Qt::Key_Escape); // out of the bar too
        QTRY_VERIFY(!bar->activeAction());
        const auto underlined = [bar] { return bar->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, bar); };
        QVERIFY(!underlined());
        QTest::keyPress(world.focus(), Qt::Key_Alt);
        QVERIFY(underlined());
        QTest::keyRelease(world.focus(), Qt::Key_Alt);
        // Alt alone may enter the bar, which keeps its letters while a menu is highlighted.
        if (bar->activeAction()) {
            QVERIFY(underlined());
            QTest::keyClick(bar, Qt::Key_Escape);
            QTRY_VERIFY(!bar->activeAction());
        }
        QVERIFY(!underlined());

        world.press(Qt::Key_B, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("&Boards"));
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("&Refresh All Boards"));
        // The bar shows its open menu itself: no ring round it.
        QCOMPARE(accentPixels(world.window, inWindow(bar, bar->rect())), 0);
        QTest::keyClick(menu, Qt::Key_Escape);
    }

    // Return presses what Space presses: a rail button, and "New Board" in the
    // sidebar title's menu.
    void returnPressesButtons()
    {
        World world;
        world.show();
        RailButton* archived = world.content()->rail()->archivedButton();
        archived->setFocus(Qt::TabFocusReason);
        world.press(Qt::Key_Return);
        QCOMPARE(world.content()->model().sidebarMode(), SidebarMode::archived);
        world.content()->rail()->boardsButton()->setFocus(Qt::TabFocusReason);
        world.press(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(world.content()->model().sidebarMode(), SidebarMode::active);

        SidebarMainHeader* title = world.content()->sidebar()->header()->mainHeader();
        title->setFocus(Qt::TabFocusReason);
        world.press(Qt::Key_Return);
        QTRY_VERIFY(title->isMenuPresented());
        auto* row = qobject_cast<SidebarMenuRow*>(world.focus());
        QVERIFY(row);
        QVERIFY(row->text().contains(QStringLiteral("New Board")));
        world.press(Qt::Key_Return);
        QTRY_VERIFY(!title->isMenuPresented());
        QWidget* sheet = nullptr;
        QTRY_VERIFY((sheet = QApplication::activeModalWidget()) != nullptr);
        sheet->close();
    }

    // Entering the sidebar lands on the selected board; the arrows stop on a
    // divider too, whose menu (Shift+F10) changes its colour or removes it.
    void sidebarDividersFromTheKeyboard()
    {
        World world;
        const Board errands = world.store(QStringLiteral("Errands"), false);
        world.world.settings.set(QList<SidebarEntryStorage>{SidebarEntryStorage::board(world.notes.id),
                                                            SidebarEntryStorage::divider({QUuid::createUuid(),
                                                                                          SidebarDividerColor::teal}),
                                                            SidebarEntryStorage::board(errands.id)},
                                 LocalStoreKeys::sidebarLayout(SidebarSection::local));
        world.show();
        BoardViewModel& boards = world.app->boardViewModel();
        QCoro::waitFor(boards.selectBoard(*boards.board(errands.id), world.context()));
        QTRY_COMPARE(world.rows(), (QStringList{"Notes", "|", "Errands"}));

        // Tab into the list from the rail.
        SidebarListView* list = world.content()->sidebar()->listView();
        world.content()->rail()->boardsButton()->setFocus(Qt::TabFocusReason);
        for (int stop = 0; stop < 20 && world.focus() != list; ++stop)
            world.press(Qt::Key_Tab);
        QCOMPARE(world.focus(), static_cast<QWidget*>(list));
        QCOMPARE(list->currentIndex().row(), 2); // Errands, the selected board

        world.press(Qt::Key_Up);
        QCOMPARE(list->currentIndex().row(), 1);
        QCOMPARE(boards.selectedBoard().id, errands.id); // a divider selects nothing
        QVERIFY(list->activeDivider()); // its controls show
        const QRect divider = inWindow(list->viewport(), list->visualRect(list->currentIndex()).adjusted(0, -10, 0, 10));
        QVERIFY2(accentPixels(world.window, divider) >= 30, "no ring on the divider");

        whenPopupOpens([](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            QVERIFY(menu);
            // Ready on the colour in use.
            QVERIFY(menu->activeAction() && menu->activeAction()->isChecked());
            QCOMPARE(menu->activeAction()->text(), QStringLiteral("Teal"));
            QCOMPARE(menu->actions().last()->text(), QStringLiteral("Delete Divider"));
            menu->setActiveAction(menu->actions().last());
            QTest::keyClick(menu, Qt::Key_Return);
        });
        world.press(Qt::Key_F10, Qt::ShiftModifier);
        QTRY_COMPARE(world.rows(), (QStringList{"Notes", "Errands"}));
        // The window is active again once the menu has gone (the window
        // manager's part, which the offscreen platform leaves out).
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QApplication::setActiveWindow(world.window);
        QTRY_COMPARE(world.focus(), static_cast<QWidget*>(list));

        world.press(Qt::Key_Up);
        QTRY_COMPARE(boards.selectedBoard().id, world.notes.id);
    }
};

QTEST_MAIN(WindowKeysTest)
#include "WindowKeysTest.moc"
