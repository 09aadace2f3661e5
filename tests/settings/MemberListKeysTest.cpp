// The members list of the settings window as a keyboard user meets it: a row
// reached by Tab, the arrows along the list, the row's menu opened by the
// menu key or Shift+F10, and its actions still asking first.

#include "SettingsWorld.h"

#include "account/AuthState.h"
#include "model/User.h"
#include "persistence/InMemoryTokenStore.h"
#include "settings/BoardSettingsTab.h"
#include "settings/BoardSettingsWindow.h"
#include "settings/DangerConfirmationDialog.h"
#include "settings/MemberRow.h"
#include "settings/UsersTabView.h"
#include "ui/Animations.h"
#include "ui/AppStyle.h"
#include "ui/KeyboardFocusRing.h"
#include "ui/Palette.h"
#include "ui/WindowManager.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QStyleFactory>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

// Alice owns "Team" and shares it with three editors; the settings window
// opens on its Users tab, as the board's invite button opens it, and is
// active with the app's style, so the desktop's keys and the focus ring work
// as in the app.
struct MembersWorld : SettingsWorld {
    InMemoryTokenStore keychain;
    std::unique_ptr<AuthState> auth;
    WindowManager windows;
    QPointer<BoardSettingsWindow> window;
    QUuid bob;
    QUuid carol;
    QUuid dave;

    MembersWorld()
    {
        auth = std::make_unique<AuthState>(
            AuthState::Services{harness->network.get(), &keychain, nullptr, &harness->toasts, UrlOpener()});
        bob = service.addUser(QStringLiteral("bob@example.com"), QStringLiteral("token-b"));
        carol = service.addUser(QStringLiteral("carol@example.com"), QStringLiteral("token-c"));
        dave = service.addUser(QStringLiteral("dave@example.com"), QStringLiteral("token-d"));
        for (const QUuid& member : {bob, carol, dave})
            service.addMember(cloudId, member);
        windows.registerWindow(WindowID::BoardSettings, [this](const std::optional<QString>& value) -> QWidget* {
            return new BoardSettingsWindow(vm(), *auth, context(), BoardSettingsTabs::fromSceneValue(value));
        });
    }

    ~MembersWorld()
    {
        if (window)
            delete window.data();
    }

    // Signed in as `user`, the window open on the Users tab of "Team" with
    // every member listed.
    bool open(const QUuid& user)
    {
        User signedInUser;
        signedInUser.id = user;
        signedInUser.email = user == alice ? QStringLiteral("alice@example.com") : QStringLiteral("bob@example.com");
        auth->setCurrentUser(signedInUser);
        signedIn = user;
        select(cloudId);
        window = qobject_cast<BoardSettingsWindow*>(windows.open(WindowID::BoardSettings, QStringLiteral("users")));
        if (!window || !QTest::qWaitForWindowExposed(window))
            return false;
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window)
            && QTest::qWaitFor(
                [this] { return !window->model().isRefreshingBoardDetails() && users()->rows().size() == 4; }, 20000);
    }

    UsersTabView* users() const { return window->usersTab(); }
    MemberRow* row(const QUuid& userId) const
    {
        for (MemberRow* row : users()->rows()) {
            if (row->user().userId == userId)
                return row;
        }
        return nullptr;
    }
    static MemberRow* focusedRow() { return qobject_cast<MemberRow*>(QApplication::focusWidget()); }

    // A key as the user types it, to whatever has the window's focus.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(window->windowHandle(), key, modifiers, 20);
    }

    // Tab, as often as it takes (twelve at most), until a member row has the focus.
    MemberRow* tabToTheList() const
    {
        for (int stop = 0; stop < 12 && !focusedRow(); ++stop)
            type(Qt::Key_Tab);
        return focusedRow();
    }

    void click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) const
    {
        QTest::mouseClick(window->windowHandle(), button, {}, widget->mapTo(window, widget->rect().center()));
    }

    // How many pixels of the row are close to the accent colour: dozens where
    // the focus ring is drawn, none otherwise.
    int ringPixels(const MemberRow* row) const
    {
        const QImage picture = window->grab().toImage();
        const QRect area(row->mapTo(window, QPoint(0, 0)), row->size());
        const QColor accent = Palette::accentColor();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                count += std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green())
                             + std::abs(pixel.blue() - accent.blue())
                         < 60;
            }
        }
        return count;
    }
    bool ringed(const MemberRow* row) const { return KeyboardFocusRing::showsFocusOf(row) && ringPixels(row) >= 40; }

    static QMenu* openMenu()
    {
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }))
            return nullptr;
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    static QStringList entries(const QMenu* menu)
    {
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts.append(action->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
        }
        return texts;
    }

    QString transferPath() const { return boardPath(cloudId) + QStringLiteral("/users/transfer-ownership"); }
};

} // namespace

class MemberListKeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Animations::setEnabled(false);
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(new AppStyle(fusion));
    }

    // Tab reaches the list at its first row, with the ring; the arrows, Home
    // and End move along it, the ring going with the focus; Tab leaves the
    // list, and Shift+Tab comes back to the row chosen last.
    void tabReachesTheListAndTheArrowsMoveAlongIt()
    {
        MembersWorld world;
        QVERIFY(world.open(world.alice));
        const QList<MemberRow*> rows = world.users()->rows();
        QCOMPARE(world.tabToTheList(), rows.first());
        QTRY_VERIFY(world.ringed(rows.first()));

        const auto press = [&](Qt::Key key, qsizetype expected) {
            world.type(key);
            if (world.focusedRow() != rows.at(expected))
                return false;
            if (!QTest::qWaitFor([&] { return world.ringed(rows.at(expected)); }))
                return false;
            // One ring only.
            for (const MemberRow* other : rows) {
                if (other != rows.at(expected) && world.ringPixels(other) > 0)
                    return false;
            }
            return true;
        };
        QVERIFY(press(Qt::Key_Down, 1));
        QVERIFY(press(Qt::Key_Down, 2));
        QVERIFY(press(Qt::Key_Down, 3));
        QVERIFY(press(Qt::Key_Down, 3)); // the last row keeps the focus
        QVERIFY(press(Qt::Key_Up, 2));
        QVERIFY(press(Qt::Key_Home, 0));
        QVERIFY(press(Qt::Key_Up, 0));
        QVERIFY(press(Qt::Key_End, 3));
        QVERIFY(press(Qt::Key_Up, 2));

        // The list is one stop: Tab goes on past it, and back.
        world.type(Qt::Key_Tab);
        QVERIFY(!world.focusedRow());
        QVERIFY(world.window->isAncestorOf(QApplication::focusWidget()));
        world.type(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(world.focusedRow(), rows.at(2));
        QTRY_VERIFY(world.ringed(rows.at(2)));
    }

    // A click on a row gives it the focus without the ring; a key from there
    // brings the ring back. A right click opens the same menu as the keys.
    void aClickedRowShowsNoRing()
    {
        MembersWorld world;
        QVERIFY(world.open(world.alice));
        MemberRow* bob = world.row(world.bob);
        world.click(bob);
        QCOMPARE(world.focusedRow(), bob);
        QVERIFY(!KeyboardFocusRing::showsFocusOf(bob));
        QCOMPARE(world.ringPixels(bob), 0);

        world.click(bob, Qt::RightButton);
        QMenu* menu = world.openMenu();
        QVERIFY(menu);
        QCOMPARE(world.entries(menu), (QStringList{"bob@example.com", "Remove User", "Transfer Ownership"}));
        world.type(Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(world.focusedRow(), bob);
        QCOMPARE(world.ringPixels(bob), 0);

        const qsizetype at = world.users()->rows().indexOf(bob);
        world.type(at == 3 ? Qt::Key_Up : Qt::Key_Down);
        MemberRow* next = world.users()->rows().at(at == 3 ? 2 : at + 1);
        QCOMPARE(world.focusedRow(), next);
        QTRY_VERIFY(world.ringed(next));
        QCOMPARE(world.ringPixels(bob), 0);
    }

    // The menu key and Shift+F10 open the menu of the row the keys reached,
    // below it; the owner sees the actions on another member's row, a member
    // only the address. The first key in the menu does nothing yet.
    void menuKeysOpenTheRowsMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("owner");
        QTest::newRow("menu key, owner") << int(Qt::Key_Menu) << 0 << true;
        QTest::newRow("Shift+F10, owner") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
        QTest::newRow("menu key, member") << int(Qt::Key_Menu) << 0 << false;
        QTest::newRow("Shift+F10, member") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << false;
    }
    void menuKeysOpenTheRowsMenu()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, owner);
        MembersWorld world;
        QVERIFY(world.open(owner ? world.alice : world.bob));
        QVERIFY(world.tabToTheList());
        // To carol's row, by the arrows.
        MemberRow* carol = world.row(world.carol);
        for (int step = 0; step < 4 && world.focusedRow() != carol; ++step)
            world.type(Qt::Key_Down);
        QCOMPARE(world.focusedRow(), carol);

        world.type(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QMenu* menu = world.openMenu();
        QVERIFY(menu);
        const QStringList expected = owner ? QStringList{"carol@example.com", "Remove User", "Transfer Ownership"}
                                           : QStringList{"carol@example.com"};
        QCOMPARE(world.entries(menu), expected);
        // Below the row, which stays in sight.
        QVERIFY(menu->geometry().top() >= carol->mapToGlobal(QPoint(0, carol->height())).y());
        QVERIFY(!menu->activeAction());

        world.type(Qt::Key_Return);
        QTest::qWait(50);
        QVERIFY(!world.users()->removalDialog());
        QVERIFY(!world.users()->transferDialog());
        if (QApplication::activePopupWidget())
            world.type(Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(world.focusedRow(), carol);
        QTRY_VERIFY(world.ringed(carol));
        QVERIFY(world.service.hasMember(world.cloudId, world.carol));
    }

    // "Remove User" chosen by keys asks first: Escape keeps the member; a
    // second time, Return removes them, and the focus goes to the row now in
    // their place, still with its ring.
    void removalByKeysAsksFirst()
    {
        MembersWorld world;
        QVERIFY(world.open(world.alice));
        QVERIFY(world.tabToTheList());
        world.type(Qt::Key_Down);
        MemberRow* chosen = world.focusedRow();
        QVERIFY(chosen && chosen != world.users()->rows().first());
        const BoardUser member = chosen->user();
        const qsizetype at = world.users()->rows().indexOf(chosen);

        const auto chooseRemove = [&] {
            world.type(Qt::Key_Menu);
            QMenu* menu = world.openMenu();
            if (!menu)
                return false;
            world.type(Qt::Key_Down);
            if (!menu->activeAction() || menu->activeAction()->text() != QStringLiteral("Remove User"))
                return false;
            world.type(Qt::Key_Return);
            return QTest::qWaitFor([&] {
                return world.users()->removalDialog() && world.users()->removalDialog()->isVisible()
                    && world.users()->removalDialog()->isAncestorOf(QApplication::focusWidget());
            });
        };
        QVERIFY(chooseRemove());
        QCOMPARE(world.users()->removalDialog()->message(), member.email + " will immediately lose access to this board.");
        QVERIFY(world.service.hasMember(world.cloudId, member.userId));
        world.type(Qt::Key_Escape);
        QTRY_COMPARE(world.focusedRow(), chosen);
        QVERIFY(world.service.hasMember(world.cloudId, member.userId));
        QCOMPARE(world.users()->rows().size(), 4);
        QTRY_VERIFY(world.ringed(chosen));

        QVERIFY(chooseRemove());
        world.type(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!world.service.hasMember(world.cloudId, member.userId), 10000);
        QTRY_COMPARE(world.users()->rows().size(), 3);
        QVERIFY(!world.row(member.userId));
        MemberRow* inItsPlace = world.users()->rows().at(at);
        QTRY_COMPARE(world.focusedRow(), inItsPlace);
        QTRY_VERIFY(world.ringed(inItsPlace));
        QTRY_COMPARE(world.lastToast(), QStringLiteral("Removed ") + member.email);
    }

    // "Transfer Ownership" chosen by keys asks first too; Escape hands nothing over.
    void transferByKeysAsksFirst()
    {
        MembersWorld world;
        QVERIFY(world.open(world.alice));
        QVERIFY(world.tabToTheList());
        world.type(Qt::Key_End);
        MemberRow* chosen = world.focusedRow();
        QVERIFY(chosen && !chosen->options().isCurrentUser);
        world.type(Qt::Key_F10, Qt::ShiftModifier);
        QMenu* menu = world.openMenu();
        QVERIFY(menu);
        world.type(Qt::Key_Down);
        world.type(Qt::Key_Down);
        QVERIFY(menu->activeAction());
        QCOMPARE(menu->activeAction()->text(), QStringLiteral("Transfer Ownership"));
        world.type(Qt::Key_Return);
        QTRY_VERIFY(world.users()->transferDialog() && world.users()->transferDialog()->isVisible());
        QCOMPARE(world.users()->transferDialog()->message(),
                 chosen->user().email + " will be the new Owner of this board");
        QVERIFY(world.users()->transferDialog()->isAncestorOf(QApplication::focusWidget()));
        world.type(Qt::Key_Escape);
        QTRY_COMPARE(world.focusedRow(), chosen);
        QTest::qWait(50);
        QVERIFY(world.requestsTo(world.transferPath()).isEmpty());
        QVERIFY(world.window->model().currentUserIsOwner());
    }
};

QTEST_MAIN(MemberListKeysTest)
#include "MemberListKeysTest.moc"
