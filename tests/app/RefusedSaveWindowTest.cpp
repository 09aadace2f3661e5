/*
 * Works the main window and the quick capture panel by key and mouse while writes are refused,
 * then repeats the save with room again. World adds a stored board and a few shortcuts to the
 * window fixture. One test runs the same steps over three editors, asking a function chosen per
 * editor what text is left there; the other does the like for the New Board sheet. The order
 * matters: refuse, save, wait until a refused write is counted, check, allow, save again.
 */
#include "app/MainWindowWorld.h"
#include "app/QuickCaptureComposer.h"
#include "app/QuickCaptureTray.h"
#include "app/QuickCaptureViewModel.h"
#include "boards/BoardViewModel.h"
#include "boards/ToastManager.h"
#include "persistence/LocalDataService.h"
#include "settings/NewBoardDialog.h"
#include "sidebar/SidebarHeaderSection.h"
#include "sidebar/SidebarMainHeader.h"
#include "sidebar/SidebarMenuRow.h"
#include "support/RefusingVfs.h"
#include "text/EditorView.h"
#include "ui/ActionButton.h"
#include "ui/Animations.h"
#include "workspace/FloatingNewItemComposer.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

// The window on a disk that says no: what the user typed stays where it was
// typed, the refusal is told, and nothing is announced as done.
class RefusedSaveWindowTest : public QObject {
    Q_OBJECT

    struct World : MainWindowWorld {
        Board notes;

        World() { notes = store(QStringLiteral("Notes"), false); }
        void show() { showActiveOn(notes); }
        MainContentView* workspace() const { return window->content()->workspace(); }
        ItemListView* list() const { return workspace()->itemList(); }
        // The focus of the whole application, so it may lie in the panel or a dialog. It is null
        // while no window of ours is active, and press needs a widget, so wait for focus first.
        QWidget* focus() const { return QApplication::focusWidget(); }
        void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
        {
            QTest::keyClick(focus(), key, modifiers, 20);
        }
        // Reads the store and not the list on screen, so it shows what was really saved. Sorted,
        // so that comparisons do not depend on item order.
        QStringList stored()
        {
            QStringList texts;
            for (const Item& item : LocalDataService::fetchShownItems(notes.id, context()))
                texts << item.content;
            texts.sort();
            return texts;
        }
        std::optional<Toast> toast() { return app->toasts().toast(); }
    };

    // The card widget can be the editor itself or contain it; null when the item has no card
    // widget or the card holds no editor.
    static EditorView* cardEditor(World& world, const QUuid& itemId)
    {
        QWidget* card = world.list()->cardWidget(itemId);
        if (auto* editor = qobject_cast<EditorView*>(card))
            return editor;
        return card ? card->findChild<EditorView*>() : nullptr;
    }

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    void typedTextStaysWhenTheSaveIsRefused_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::newRow("composer") << "composer";
        QTest::newRow("card") << "card";
        QTest::newRow("quick capture") << "quick capture";
    }
    void typedTextStaysWhenTheSaveIsRefused()
    {
        QFETCH(QString, editor);
        RefusingVfs::Allowing allowing;
        World world;
        const Item call = world.storeItem(world.notes, QStringLiteral("Call Ann"), ItemStatus::inProgress);
        world.show();
        world.app->boardViewModel().setQuickCaptureBoard(world.app->boardViewModel().board(world.notes.id));
        // Uses the tray's own dependencies, so a save from the panel goes through the real view
        // models to the store.
        QuickCaptureViewModel capture(QuickCaptureTray::dependencies(world.app->boardViewModel(),
                                                                     world.app->userViewModel(), world.app->auth(),
                                                                     world.context(), nullptr));
        // Declared after capture, so the panel is destroyed before the model it shows.
        std::unique_ptr<QuickCaptureComposer> panel;

        const QString typed = QStringLiteral("Buy stamps");
        // Where the text is, for each editor, once the save came back.
        std::function<QString()> textLeft;
        // In each branch textLeft looks its widget up again when called and gives an empty string
        // if the editor is closed. One comparison thus proves that the editor is open and holds
        // the text, and an empty result later means it let the text go.
        if (editor == u"composer") {
            world.press(Qt::Key_N, Qt::ControlModifier);
            QTRY_VERIFY(world.workspace()->composer()->isComposerVisible());
            // Keys are sent to whatever has the focus, so being visible is not enough.
            QTRY_VERIFY(world.workspace()->composer()->isAncestorOf(world.focus()));
            textLeft = [&] {
                FloatingNewItemComposer* composer = world.workspace()->composer();
                return composer->isComposerVisible() ? composer->editor()->text() : QString();
            };
        } else if (editor == u"quick capture") {
            panel = world.openQuickCapture(capture);
            QVERIFY(panel->editor()->isAncestorOf(world.focus()));
            textLeft = [&] { return panel->isVisible() ? panel->editor()->text() : QString(); };
        } else {
            // A double click opens the card for editing, the caret at its end.
            QTest::mouseDClick(world.list()->viewport(), Qt::LeftButton, {}, world.list()->cardRectOf(call.id).center());
            QTRY_VERIFY(world.list()->cardWidget(call.id));
            QTRY_VERIFY(world.list()->cardWidget(call.id)->isAncestorOf(world.focus()));
            textLeft = [&] {
                EditorView* open = cardEditor(world, call.id);
                return open && open->isVisible() ? open->text() : QString();
            };
        }
        // The card already holds "Call Ann", so the typing continues it to "Call Ann, Buy stamps";
        // the other two editors start empty.
        QTest::keyClicks(world.focus(), editor == u"card" ? QStringLiteral(", ") + typed : typed, Qt::NoModifier, 15);
        const QString written = editor == u"card" ? QStringLiteral("Call Ann, ") + typed : typed;

        RefusingVfs::refuse();
        QTest::keyClick(world.focus(), Qt::Key_Return, Qt::ControlModifier);
        // Without this wait the text could be compared before the save was tried, and the check
        // would pass having tested nothing.
        QTRY_VERIFY(RefusingVfs::refusedWrites() > 0);
        QTRY_COMPARE(textLeft(), written);
        QVERIFY(world.toast());
        QCOMPARE(world.toast()->type, ToastType::Error);
        QVERIFY2(world.toast()->message.contains(QStringLiteral("full")), qPrintable(world.toast()->message));
        RefusingVfs::allow();
        // For the card this also shows that the stored item kept its old text.
        QCOMPARE(world.stored(), QStringList{QStringLiteral("Call Ann")});

        // With room again, the same keys save it, and the editor lets it go.
        QTRY_VERIFY(QApplication::focusWidget() != nullptr);
        // The key goes to the focus widget of the active window, so the panel is made active
        // before its editor can receive it.
        if (editor == u"quick capture")
            QApplication::setActiveWindow(panel.get());
        QTRY_VERIFY(textLeft().isEmpty() == false);
        // Fetched now and not kept from before the refusal, as the card's editor may have been
        // built anew.
        QWidget* target = editor == u"composer" ? static_cast<QWidget*>(world.workspace()->composer()->editor())
                          : editor == u"quick capture" ? static_cast<QWidget*>(panel->editor())
                                                       : cardEditor(world, call.id);
        QTRY_VERIFY(target->isAncestorOf(world.focus()) || target == world.focus());
        QTest::keyClick(world.focus(), Qt::Key_Return, Qt::ControlModifier);
        // Editing the card changes the one item, so a single text is expected. The other editors
        // add a second: "Buy stamps", "Call Ann" once sorted.
        QStringList expected = editor == u"card" ? QStringList{written} : QStringList{QStringLiteral("Call Ann"), written};
        expected.sort();
        QTRY_COMPARE(world.stored(), expected);
        QTRY_VERIFY(textLeft().isEmpty());
    }

    // New Board on a full disk: the sheet stays open with the name typed and
    // says why; no board is listed or announced. With room, Save makes it.
    void newBoardSheetStaysOpenWithItsName()
    {
        RefusingVfs::Allowing allowing;
        World world;
        world.show();
        SidebarMainHeader* title = world.window->content()->sidebar()->header()->mainHeader();
        QTest::mouseClick(title, Qt::LeftButton, {}, title->titleButtonRect().center());
        QTRY_VERIFY(title->isMenuPresented());
        SidebarMenuRow* row = nullptr;
        for (SidebarMenuRow* shown : title->menuPopover()->findChildren<SidebarMenuRow*>()) {
            if (shown->text().contains(QStringLiteral("New Board")))
                row = shown;
        }
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        NewBoardDialog* sheet = nullptr;
        // The assignment is part of the condition, so each try looks for the modal sheet again and
        // sheet is set when the wait succeeds.
        QTRY_VERIFY((sheet = qobject_cast<NewBoardDialog*>(QApplication::activeModalWidget())) != nullptr);
        QTRY_COMPARE(world.focus(), static_cast<QWidget*>(sheet->nameField()));
        QTest::keyClicks(world.focus(), QStringLiteral("Nope"), Qt::NoModifier, 15);

        RefusingVfs::refuse();
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton, {}, sheet->saveButton()->rect().center());
        QTRY_VERIFY(RefusingVfs::refusedWrites() > 0);
        // The write is counted before the sheet has necessarily heard of it; this lets the failure
        // arrive while the disk still refuses.
        QTest::qWait(50);
        RefusingVfs::allow();
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->nameField()->text(), QStringLiteral("Nope"));
        QVERIFY(sheet->failureLabel()->isVisible());
        QVERIFY2(sheet->failureLabel()->text().contains(QStringLiteral("full")), qPrintable(sheet->failureLabel()->text()));
        QVERIFY(world.toast());
        QCOMPARE(world.toast()->type, ToastType::Error);
        // The sidebar, the selection and the store are checked separately, since a board could be
        // left behind in any one of them.
        QCOMPARE(world.listedBoards(), QStringList{QStringLiteral("Notes")});
        QCOMPARE(world.app->boardViewModel().selectedBoard().id, world.notes.id);
        QCOMPARE(LocalDataService::fetchBoards(world.context()).size(), 1);

        // The same Return, with room again, makes the board and closes the sheet.
        QTRY_COMPARE(world.focus(), static_cast<QWidget*>(sheet->nameField()));
        // Becomes null if the sheet is deleted on closing, so the wait below accepts a deleted
        // sheet as well as a hidden one.
        QPointer<NewBoardDialog> open(sheet);
        QTest::keyClick(world.focus(), Qt::Key_Return);
        QTRY_VERIFY(!open || !open->isVisible());
        QTRY_COMPARE(world.listedBoards().size(), 2);
        QVERIFY(world.listedBoards().contains(QStringLiteral("Nope")));
        // The success message must have taken the place of the earlier error toast.
        QCOMPARE(world.toast()->message, QStringLiteral("Created board \"Nope\""));
        QCOMPARE(LocalDataService::fetchBoards(world.context()).size(), 2);
    }
};

QTEST_MAIN(RefusedSaveWindowTest)
#include "RefusedSaveWindowTest.moc"
