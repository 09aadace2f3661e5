#include "app/MainWindowWorld.h"
#include "app/QuickCaptureComposer.h"
#include "app/QuickCaptureTray.h"
#include "app/QuickCaptureViewModel.h"
#include "boards/BoardViewModel.h"
#include "workspace/SavedItemLinkTitles.h"
#include "persistence/LocalDataService.h"
#include "support/PageServer.h"
#include "text/EditorView.h"
#include "ui/Animations.h"
#include "workspace/FloatingNewItemComposer.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"

#include <QTest>
#include <qcoro/qcorotask.h>

using namespace pellor;
using namespace pellor::test;

// An address typed last in an item, as people write them: the page is asked
// for once the item is submitted, and the item itself gets the title when
// the page answers, however late; in the composer, a card and the tray's
// quick capture alike.
class ItemLinkTitlesWindowTest : public QObject {
    Q_OBJECT

    struct World : MainWindowWorld {
        Board notes;
        PageServer pages;

        World()
        {
            notes = store(QStringLiteral("Notes"), false);
            pages.page(QStringLiteral("submit-now"), "<html><head><title>Submit Now</title></head></html>");
        }
        void show() { showActiveOn(notes); }
        MainContentView* workspace() const { return window->content()->workspace(); }
        ItemListView* list() const { return workspace()->itemList(); }
        QWidget* focus() const { return QApplication::focusWidget(); }
        QString address() const { return pages.url(QStringLiteral("submit-now")).toString(); }
        // The board's items as the engine lists them, by content.
        QStringList contents() const
        {
            QStringList texts;
            const std::optional<Board> board = app->boardViewModel().board(notes.id);
            for (const Item& item : board->items)
                texts << item.content;
            texts.sort();
            return texts;
        }
    };

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    void addressTypedLastIsTitled_data()
    {
        QTest::addColumn<QString>("editor"); // "composer" or "card"
        QTest::addColumn<int>("restMs");     // a rest before Ctrl+Return
        QTest::addColumn<bool>("pageIsSlow"); // the page answers only once the item is saved

        QTest::newRow("composer, at once, quick page") << "composer" << 0 << false;
        QTest::newRow("composer, at once, slow page") << "composer" << 0 << true;
        QTest::newRow("composer, after a 2 s rest, slow page") << "composer" << 2000 << true;
        QTest::newRow("card, at once, quick page") << "card" << 0 << false;
        QTest::newRow("card, at once, slow page") << "card" << 0 << true;
        QTest::newRow("quick capture, at once, slow page") << "quick capture" << 0 << true;
    }
    void addressTypedLastIsTitled()
    {
        QFETCH(QString, editor);
        QFETCH(int, restMs);
        QFETCH(bool, pageIsSlow);
        World world;
        QVERIFY(world.pages.isListening());
        const Item call = world.storeItem(world.notes, QStringLiteral("Call Ann"), ItemStatus::inProgress);
        world.show();
        world.app->boardViewModel().setQuickCaptureBoard(world.app->boardViewModel().board(world.notes.id));
        // The tray's panel, as the tray builds it.
        SavedItemLinkTitles trayTitles(world.app->boardViewModel(), world.context());
        QuickCaptureViewModel capture(QuickCaptureTray::dependencies(world.app->boardViewModel(),
                                                                     world.app->userViewModel(), world.app->auth(),
                                                                     world.context(), &trayTitles));
        std::unique_ptr<QuickCaptureComposer> panel;
        if (pageIsSlow)
            world.pages.hold(QStringLiteral("submit-now"));

        QString typed;
        if (editor == u"composer") {
            QTest::keyClick(world.focus(), Qt::Key_N, Qt::ControlModifier);
            QTRY_VERIFY(world.workspace()->composer()->isComposerVisible());
            QTRY_VERIFY(world.workspace()->composer()->isAncestorOf(world.focus()));
            typed = QStringLiteral("Submit ") + world.address();
        } else if (editor == u"quick capture") {
            panel = world.openQuickCapture(capture);
            QVERIFY(panel->editor()->isAncestorOf(world.focus()));
            typed = QStringLiteral("Submit ") + world.address();
        } else {
            // A double click opens the card for editing, the caret at its end.
            QTest::mouseDClick(world.list()->viewport(), Qt::LeftButton, {},
                               world.list()->cardRectOf(call.id).center());
            QTRY_VERIFY(world.list()->cardWidget(call.id));
            QTRY_VERIFY(world.list()->cardWidget(call.id)->isAncestorOf(world.focus()));
            typed = QStringLiteral(" about ") + world.address();
        }
        QTest::keyClicks(world.focus(), typed, Qt::NoModifier, 15);
        if (restMs > 0)
            QTest::qWait(restMs);
        // Typed last, the address may still be half written: nothing is asked for yet.
        QCOMPARE(world.pages.requests(QStringLiteral("submit-now")), 0);
        QTest::keyClick(world.focus(), Qt::Key_Return, Qt::ControlModifier);

        const QString bare = editor == u"card" ? QStringLiteral("Call Ann") + typed : typed;
        const QString titled = QString(bare).replace(world.address(),
                                                     QStringLiteral("[Submit Now](%1)").arg(world.address()));
        const QStringList others = editor == u"card" ? QStringList{} : QStringList{QStringLiteral("Call Ann")};
        const auto expect = [&](const QString& text) {
            QStringList texts = others + QStringList{text};
            texts.sort();
            return texts;
        };
        if (pageIsSlow) {
            // Saved as written while the page is away; the editor is gone.
            QTRY_COMPARE(world.contents(), expect(bare));
            QTRY_COMPARE(world.pages.requests(QStringLiteral("submit-now")), 1);
            QTest::qWait(100);
            QCOMPARE(world.contents(), expect(bare));
            world.pages.release(QStringLiteral("submit-now"));
        }
        QTRY_COMPARE(world.contents(), expect(titled));
        QCOMPARE(world.pages.requests(QStringLiteral("submit-now")), 1);
        // Kept on this computer as well.
        const auto stored = [&] {
            QStringList texts;
            for (const Item& item : LocalDataService::fetchShownItems(world.notes.id, world.context()))
                texts << item.content;
            texts.sort();
            return texts;
        };
        QCOMPARE(stored(), expect(titled));
    }
};

QTEST_MAIN(ItemLinkTitlesWindowTest)
#include "ItemLinkTitlesWindowTest.moc"
