// The members list of the settings window as a keyboard user meets it: a row
// reached by Tab, the arrows along the list, the row's menu opened by the
// menu key or Shift+F10, and its actions still asking first; Refresh and the
// invitation code's buttons keeping the focus while their work runs.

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
#include "ui/IconButton.h"
#include "ui/KeyboardFocusRing.h"
#include "ui/Palette.h"
#include "ui/WindowManager.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusFrame>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>

#include <algorithm>
#include <functional>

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
    int extraMembers = 0;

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

    // `count` more editors of "Team", added before the window opens.
    void addMembers(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString email = QStringLiteral("member%1@example.com").arg(i + 1, 2, 10, QLatin1Char('0'));
            service.addMember(cloudId, service.addUser(email, QStringLiteral("token-m%1").arg(i + 1)));
        }
        extraMembers += count;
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
                [this] {
                    return !window->model().isRefreshingBoardDetails() && users()->rows().size() == 4 + extraMembers;
               },
               20000);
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

    // Tab, as often as it takes (twelve at most), until `control` has the focus.
    bool tabTo(const std::function<QWidget*()>& control) const
    {
        for (int stop = 0; stop < 12 && QApplication::focusWidget() != control(); ++stop)
            type(Qt::Key_Tab);
        return control() && QApplication::focusWidget() == control();
    }

    // The Users tab's scrolling column.
    QScrollArea* column() const { return users()->findChild<QScrollArea*>(); }

    // `control` has the focus by keys, its ring's frame stands round it, and
    // it shows whole within the column: where the user looks for it.
    bool ringedInSight(QWidget* control) const
    {
        if (!control || !KeyboardFocusRing::showsFocusOf(control))
            return false;
        // A row draws its own ring; a button has the ring's frame round it.
        const QList<QWidget*> all = QApplication::allWidgets();
        const bool framed = qobject_cast<MemberRow*>(control)
            ? ringPixels(static_cast<MemberRow*>(control)) >= 40
            : std::any_of(all.begin(), all.end(), [control](QWidget* candidate) {
                  auto* frame = qobject_cast<QFocusFrame*>(candidate);
                  return frame && frame->isVisible() && frame->widget() == control;
              });
        QWidget* viewport = column()->viewport();
        const QRect shown(control->mapTo(viewport, QPoint(0, 0)), control->size());
        return framed && viewport->rect().contains(shown);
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
    // Refresh by keys: Space reloads the members while the focus stays on
    // Refresh, its ring in sight, through the reload and the list made anew
    // with another member's arrival; a Space while they load does nothing,
    // and the next one reloads again. No key of these makes an invitation
    // code. With twelve members the column scrolls.
    void refreshByKeysKeepsTheFocus_data()
    {
        QTest::addColumn<int>("extraMembers");
        QTest::newRow("four members") << 0;
        QTest::newRow("twelve members, the column scrolls") << 8;
    }
    void refreshByKeysKeepsTheFocus()
    {
        QFETCH(int, extraMembers);
        MembersWorld world;
        world.addMembers(extraMembers);
        QVERIFY(world.open(world.alice));
        if (extraMembers > 0)
            QTRY_VERIFY(world.column()->verticalScrollBar()->maximum() > 0);
        const auto refresh = [&] { return world.users()->refreshButton(); };
        QVERIFY(world.tabTo(refresh));
        QTRY_VERIFY(world.ringedInSight(refresh()));

        const QString details = world.boardPath(world.cloudId);
        const QString invitations = details + QStringLiteral("/invitations");
        const int loads = world.service.http().count("GET", details);
        const qsizetype listed = world.users()->rows().size();
        world.service.addMember(world.cloudId,
                                world.service.addUser(QStringLiteral("erin@example.com"), QStringLiteral("token-e")));
        world.service.holdNextAnswer("GET", details);
        world.type(Qt::Key_Space);
        QTRY_COMPARE(world.service.http().count("GET", details), loads + 1);
        QVERIFY(world.window->model().isLoadingUsers());
        QVERIFY(refresh()->isLoading());
        QCOMPARE(QApplication::focusWidget(), refresh());
        QTRY_VERIFY(world.ringedInSight(refresh()));

        // While the members load, Space acts on nothing.
        QSignalSpy busyClicks(refresh(), &QAbstractButton::clicked);
        world.type(Qt::Key_Space);
        QCOMPARE(busyClicks.size(), 0);
        QCOMPARE(QApplication::focusWidget(), refresh());

        world.service.releaseHeldAnswers();
        QTRY_COMPARE(world.users()->rows().size(), listed + 1);
        QTRY_VERIFY(!world.window->model().isLoadingUsers());
        QVERIFY(!refresh()->isLoading());
        QCOMPARE(QApplication::focusWidget(), refresh());
        QTRY_VERIFY(world.ringedInSight(refresh()));

        world.type(Qt::Key_Space);
        QTRY_COMPARE(world.service.http().count("GET", details), loads + 2);
        QTRY_VERIFY(!world.window->model().isRefreshingBoardDetails());
        QCOMPARE(world.service.http().count("GET", details), loads + 2);
        QCOMPARE(QApplication::focusWidget(), refresh());
        QTRY_VERIFY(world.ringedInSight(refresh()));
        QCOMPARE(world.service.http().count("POST", invitations), 0);
        QVERIFY(!world.window->model().invitationCode());
    }

    // Generate Code by keys: the focus stays on it while the code is made (a
    // second Space makes no second code), then goes to the code's copy
    // button in its place. Tab on to "Generate a new code": its Space keeps
    // the focus there through the new code.
    void invitationCodeByKeysKeepsTheFocus()
    {
        MembersWorld world;
        QVERIFY(world.open(world.alice));
        UsersTabView* users = world.users();
        const QString invitations = world.boardPath(world.cloudId) + QStringLiteral("/invitations");
        QVERIFY(world.tabTo([users] { return users->generateButton(); }));

        world.service.holdNextAnswer("POST", invitations);
        world.type(Qt::Key_Space);
        QTRY_COMPARE(world.service.http().count("POST", invitations), 1);
        QVERIFY(world.window->model().isGenerating());
        QCOMPARE(QApplication::focusWidget(), users->generateButton());
        QTRY_VERIFY(world.ringedInSight(users->generateButton()));
        QSignalSpy busyClicks(users->generateButton(), &QAbstractButton::clicked);
        world.type(Qt::Key_Space);
        QCOMPARE(busyClicks.size(), 0);

        world.service.releaseHeldAnswers();
        QTRY_VERIFY(world.window->model().invitationCode());
        const QString first = *world.window->model().invitationCode();
        QCOMPARE(QApplication::focusWidget(), users->copyButton());
        QTRY_VERIFY(world.ringedInSight(users->copyButton()));
        world.type(Qt::Key_Space);
        QCOMPARE(QGuiApplication::clipboard()->text(), first);
        QCOMPARE(world.service.http().count("POST", invitations), 1);

        world.type(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), users->regenerateButton());
        world.service.holdNextAnswer("POST", invitations);
        world.type(Qt::Key_Space);
        QTRY_COMPARE(world.service.http().count("POST", invitations), 2);
        QVERIFY(world.window->model().isGenerating());
        QCOMPARE(QApplication::focusWidget(), users->regenerateButton());
        QSignalSpy busyRegenerateClicks(users->regenerateButton(), &QAbstractButton::clicked);
        world.type(Qt::Key_Space);
        QCOMPARE(busyRegenerateClicks.size(), 0);
        world.service.releaseHeldAnswers();
        QTRY_VERIFY(!world.window->model().isGenerating());
        QVERIFY(world.window->model().invitationCode() != first);
        QCOMPARE(QApplication::focusWidget(), users->regenerateButton());
        QTRY_VERIFY(world.ringedInSight(users->regenerateButton()));
        QCOMPARE(world.service.http().count("POST", invitations), 2);
    }

    // The last of twelve members has the focus, in sight at the column's
    // foot; the window made shorter keeps it in sight, ring and all.
    void theFocusedRowStaysInSightAsTheWindowShrinks()
    {
        MembersWorld world;
        world.addMembers(8);
        QVERIFY(world.open(world.alice));
        world.window->resize(560, 900);
        QTRY_COMPARE(world.window->height(), 900);
        QVERIFY(world.tabToTheList());
        world.type(Qt::Key_End);
        MemberRow* last = world.users()->rows().constLast();
        QCOMPARE(world.focusedRow(), last);
        QTRY_VERIFY(world.ringedInSight(last));

        world.window->resize(560, world.window->minimumHeight());
        QTRY_COMPARE(world.window->height(), world.window->minimumHeight());
        QVERIFY(world.column()->verticalScrollBar()->maximum() > 0);
        QTRY_VERIFY(world.ringedInSight(last));
        QCOMPARE(world.focusedRow(), last);
    }

    // Refresh has the focus when the main window selects a local board: the
    // tab shows its notice, and the focus rests on the column rather than
    // passing on to a control the user did not go to.
    void aFocusedControlThatGoesLeavesTheFocusWhereNoKeyActs()
    {
        MembersWorld world;
        QVERIFY(world.open(world.alice));
        QVERIFY(world.tabTo([&] { return world.users()->refreshButton(); }));
        world.select(world.localId);
        QTRY_VERIFY(world.users()->shownTexts().contains("User management is only available for cloud boards."));
        QCOMPARE(world.window->shownTab(), world.users());
        QCOMPARE(QApplication::focusWidget(), world.column());
        // The keys reach the column, which takes them for nothing.
        world.type(Qt::Key_Space);
        world.type(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), world.column());
        QVERIFY(world.vm().board(world.localId));
        QVERIFY(world.vm().board(world.cloudId));
    }
};

QTEST_MAIN(MemberListKeysTest)
#include "MemberListKeysTest.moc"
