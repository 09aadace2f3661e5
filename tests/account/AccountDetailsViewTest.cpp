/*
 * Builds the account window's details view and its cards as real widgets, feeds them profiles from
 * a scripted service, and checks the texts, rows and states they show. Most tests create an
 * AccountWindowFixture, which signs in on construction, then call loadProfile() so that makeView()
 * starts with a profile already held. Showing the view sends one more profile request, so tests
 * that show it wait on the load, the placeholder or the card before checking further. The view
 * refers to objects the fixture owns and is declared after it, so it is destroyed first. The plan
 * card tests need no service and construct their cards directly.
 */
#include "AccountWindowFixture.h"

#include "account/AccountPlanCard.h"
#include "account/AppearanceOptionChip.h"
#include "account/AppearanceRow.h"
#include "account/AccountAvatar.h"
#include "account/PlansCard.h"
#include "account/ProfileHeader.h"
#include "account/SignOutCard.h"
#include "ui/ActionButton.h"
#include "ui/Animations.h"

#include <QApplication>
#include <QScrollArea>
#include <QSettings>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

// QTest::addColumn() and QFETCH pass values through QVariant, which needs the type known to the
// meta-type system. The macro has to stand outside any namespace and ahead of the first use in
// header_data().
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Starts from the standard profile and overwrites three optional fields, so every other value
// stays as the fixture made it. An absent optional and one holding an empty string are different
// inputs here, and the header tests depend on that difference.
CurrentUserResponse profileWith(std::optional<QString> displayName, std::optional<QString> handle,
                                std::optional<QString> avatarUrl = std::nullopt)
{
    CurrentUserResponse answer = AccountFixture::profile();
    answer.user.displayName = std::move(displayName);
    answer.user.handle = std::move(handle);
    answer.user.avatarUrl = std::move(avatarUrl);
    return answer;
}

} // namespace

class AccountDetailsViewTest : public QObject {
    Q_OBJECT

    // Whether `widget` shows whole in the scrolled column's viewport.
    static bool shownWhole(QScrollArea* column, const QWidget* widget)
    {
        // The widget's top left corner is translated into viewport coordinates, then the whole
        // rectangle has to fit. isVisible() alone would not do, because Qt still reports a widget
        // as visible after it has been scrolled out of sight.
        const QRect shown(widget->mapTo(column->viewport(), QPoint(0, 0)), widget->size());
        return widget->isVisible() && column->viewport()->rect().contains(shown);
    }

private slots:
    // Runs once, ahead of the tests, and both settings last for the whole process. The default
    // locale is pinned so that text formatted with it comes out the same on every machine.
    void initTestCase() { pellor::Animations::setEnabled(false); QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // No profile is loaded and the view stays hidden, so this is the state before any answer. The
    // Handle row is listed here, although a loaded profile without a handle drops it, as
    // header_data() shows. The sign-out card exists even without a profile.
    void withoutProfileShowsFallbacksAndPlaceholder()
    {
        AccountWindowFixture f;
        auto view = f.makeView(); // not shown: nothing loads
        QVERIFY(view->showsPlaceholder());
        QCOMPARE(view->header()->nameText(), QStringLiteral("\u2014"));
        QVERIFY(!view->header()->showsEmail());
        QVERIFY(view->header()->avatar()->fallback().onDisc);
        QCOMPARE(view->rowTitles(), (QStringList{"Handle", "Appearance"}));
        QVERIFY(view->signOutCard());
    }

    void showingLoadsTheProfileForcedAndFillsTheSections()
    {
        AccountWindowFixture f;
        f.loadProfile();
        // Signing in and loadProfile() have already asked for the profile, so the test counts from
        // here instead of expecting a fixed total. One more request after show() proves that a
        // profile already held does not stop the view from asking again.
        const int before = f.account.service.count("GET", QStringLiteral("/api/users/me"));
        auto view = f.makeView();
        QVERIFY(!view->showsPlaceholder()); // the profile held already shows at once
        view->show();
        QTRY_COMPARE(f.account.service.count("GET", QStringLiteral("/api/users/me")), before + 1);
        // The service counts a request when it arrives, while its answer may still be on the way.
        // The texts are read once the load is over.
        QTRY_VERIFY(!f.user->isLoadingProfile());
        QCOMPARE(view->header()->nameText(), QStringLiteral("Ada"));
        QCOMPARE(view->header()->emailText(), QStringLiteral("ada@example.com"));
        QCOMPARE(view->planCard()->badgeText(), QStringLiteral("FREE"));
        QCOMPARE(view->planCard()->rowTitles(), (QStringList{"Boards", "AI token (monthly)"}));
        QCOMPARE(view->plansCard()->columnHeaders(), (QStringList{"Free (Current)", "Pro"}));
        // The upgrade target is given as the plan's key, "pro", whereas the column headers above
        // carry display names.
        QCOMPARE(view->plansCard()->upgradeColumn(), std::optional<QString>("pro"));
    }

    // The rows separate absent from empty. An absent name becomes a dash, while a present but
    // empty one stays blank. For the handle, absent and empty both remove the row.
    void header_data()
    {
        QTest::addColumn<std::optional<QString>>("displayName");
        QTest::addColumn<std::optional<QString>>("handle");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("name and handle") << std::optional<QString>("Ada") << std::optional<QString>("ada") << "Ada"
                                         << QStringList{"Handle", "Appearance"};
        QTest::newRow("no name shows a dash") << std::optional<QString>() << std::optional<QString>() << "\u2014"
                                              << QStringList{"Appearance"};
        QTest::newRow("empty name stays empty") << std::optional<QString>(QString()) << std::optional<QString>()
                                                << "" << QStringList{"Appearance"};
        QTest::newRow("empty handle has no row") << std::optional<QString>("Ada") << std::optional<QString>(QString())
                                                 << "Ada" << QStringList{"Appearance"};
        // Two spaces are not trimmed away when the row is decided, so this handle keeps its row.
        QTest::newRow("blank handle counts") << std::optional<QString>("Ada") << std::optional<QString>("  ") << "Ada"
                                             << QStringList{"Handle", "Appearance"};
    }
    void header()
    {
        QFETCH(std::optional<QString>, displayName);
        QFETCH(std::optional<QString>, handle);
        QFETCH(QString, name);
        QFETCH(QStringList, rows);
        // The profile travels as JSON through the service and the client before the view sees it,
        // so the difference between absent and empty has to survive that trip too.
        AccountWindowFixture f(profileWith(displayName, handle));
        f.loadProfile();
        auto view = f.makeView();
        QCOMPARE(view->header()->nameText(), name);
        QVERIFY(view->header()->showsEmail());
        QCOMPARE(view->rowTitles(), rows);
    }

    // Covers two ways of having no picture. Text that is no usable address leaves picture() empty
    // and puts the fallback on a disc. A well-formed address that cannot be loaded gives picture()
    // a value, yet the person icon stays in place and showsPicture() remains false.
    void avatarFallbacks()
    {
        AccountWindowFixture noAddress(profileWith(QStringLiteral("Ada"), std::nullopt, QStringLiteral("not a url")));
        noAddress.loadProfile();
        auto plain = noAddress.makeView();
        QVERIFY(plain->header()->avatar()->fallback().onDisc);
        QVERIFY(!plain->header()->avatar()->picture());

        // Nothing answers at this address: the picture never loads.
        AccountWindowFixture withAddress(
            profileWith(QStringLiteral("Ada"), std::nullopt, QStringLiteral("http://127.0.0.1:1/ada.png")));
        withAddress.loadProfile();
        auto pictured = withAddress.makeView();
        QVERIFY(pictured->header()->avatar()->picture().has_value());
        QCOMPARE(pictured->header()->avatar()->fallback().icon, QStringLiteral("person-circle-fill"));
        QCOMPARE(pictured->header()->avatar()->fallback().opacity, 0.25);
        QVERIFY(!pictured->header()->avatar()->showsPicture());
    }

    void appearanceOffersLightButNeverSelectsIt()
    {
        // The fixture's own AppearanceController is built with false as its second argument, which
        // leaves the light chip disabled. selectableLightMovesTheMark() passes true for the
        // opposite case.
        AccountWindowFixture f;
        f.loadProfile();
        auto view = f.makeView();
        const auto chips = view->appearanceRow()->chips();
        QCOMPARE(chips.size(), 2);
        AppearanceOptionChip* dark = chips.at(0);
        AppearanceOptionChip* light = chips.at(1);
        QCOMPARE(dark->name(), QStringLiteral("Dark Mode"));
        QVERIFY(dark->isSelected());
        QVERIFY(dark->isEnabled());
        QVERIFY(dark->toolTip().isEmpty());
        QVERIFY(!dark->showsInProgress());
        QCOMPARE(light->name(), QStringLiteral("Light Mode"));
        QVERIFY(!light->isEnabled());
        QCOMPARE(light->drawnOpacity(), 0.55);
        QCOMPARE(light->toolTip(), QStringLiteral("Light mode is in progress"));
        QVERIFY(light->showsInProgress());

        // Pressing the chip that is already selected and pressing the disabled one must both be
        // without effect: no signal, no moved mark, and no stored value under the settings key.
        QSignalSpy changes(&f.appearance, &AppearanceController::selectionChanged);
        dark->click();
        light->click();
        QCOMPARE(changes.count(), 0);
        QVERIFY(dark->isSelected());
        QVERIFY(!f.engine.settings->defaults().contains(QStringLiteral("appearance.selection")));
    }

    void selectableLightMovesTheMark()
    {
        AccountWindowFixture f;
        f.loadProfile();
        // makeView() would hand over the fixture's controller, so this test builds its own on the
        // same settings and constructs the view itself. The controller is declared first because
        // the view keeps using it until destroyed.
        AppearanceController selectable(*f.engine.settings, true);
        AccountDetailsView view(f.dependencies(), selectable);
        AppearanceOptionChip* light = view.appearanceRow()->chips().at(1);
        QVERIFY(light->isEnabled());
        QVERIFY(light->toolTip().isEmpty());
        // The in-progress mark stays although the chip can now be chosen, so it does not depend on
        // the chip being enabled. The tooltip does go away.
        QVERIFY(light->showsInProgress());
        light->click();
        QVERIFY(light->isSelected());
        QVERIFY(!view.appearanceRow()->chips().at(0)->isSelected());
    }

    // An absent status removes its row, and with both absent the card says that usage is
    // unavailable.
    void usageCard_data()
    {
        QTest::addColumn<bool>("boards");
        QTest::addColumn<bool>("aiTokens");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("both") << true << true << QStringList{"Boards", "AI token (monthly)"};
        QTest::newRow("only AI tokens") << false << true << QStringList{"AI token (monthly)"};
        QTest::newRow("neither") << false << false << QStringList{};
    }
    void usageCard()
    {
        QFETCH(bool, boards);
        QFETCH(bool, aiTokens);
        QFETCH(QStringList, rows);
        User user;
        user.plan = QStringLiteral("pro_plus");
        // Boards get {10, 8, 2} and AI tokens {0, 5, 0}. The zero in front marks a quota without a
        // limit, so that row has no bar. With both present the card therefore has two rows but one
        // bar, which is why the bar count below follows `boards` alone.
        AccountPlanCard card(user, boards ? std::optional<EntitlementsStatus>(EntitlementsStatus{10, 8, 2}) : std::nullopt,
                             aiTokens ? std::optional<EntitlementsStatus>(EntitlementsStatus{0, 5, 0}) : std::nullopt);
        QCOMPARE(card.rowTitles(), rows);
        QCOMPARE(card.showsUnavailable(), rows.isEmpty());
        // The badge is derived from the plan key: "pro_plus" loses its underscore and is put in
        // capitals.
        QCOMPARE(card.badgeText(), QStringLiteral("PRO PLUS"));
        // Only a limited quota has a bar.
        QCOMPARE(card.findChildren<QWidget*>(QStringLiteral("usageBar")).size(), boards ? 1 : 0);
    }

    // A plan left unset and an empty one look the same here, unlike the display name, where an
    // empty value stays blank.
    void badgeWithoutPlanIsADash()
    {
        User user;
        AccountPlanCard absent(user, std::nullopt, std::nullopt);
        QCOMPARE(absent.badgeText(), QStringLiteral("\u2014"));
        user.plan = QString();
        AccountPlanCard empty(user, std::nullopt, std::nullopt);
        QCOMPARE(empty.badgeText(), QStringLiteral("\u2014"));
    }

    void upgradeTracksAndOpensTheNotice()
    {
        CurrentUserResponse answer = AccountFixture::profile();
        // A third plan shows that the upgrade offer goes to "pro", the column after the current
        // one, and not to the last column.
        answer.plans.insert(QStringLiteral("team"), EntitlementPolicy{100, 100, 10'000, -1});
        AccountWindowFixture f(answer);
        f.loadProfile();
        auto view = f.makeView();
        view->show();
        QTRY_VERIFY(!f.user->isLoadingProfile());
        PlansCard* plans = view->plansCard();
        QCOMPARE(plans->columnHeaders(), (QStringList{"Free (Current)", "Pro", "Team"}));
        QCOMPARE(plans->upgradeColumn(), std::optional<QString>("pro"));
        QVERIFY(plans->upgradeButton());

        plans->upgradeButton()->click();
        QCOMPARE(f.tracked.size(), 1);
        // `tracked` is filled by the callback that dependencies() hands to the view, so the event
        // can be read at once without flushing the analytics client. Its properties carry display
        // names such as "Free", not plan keys.
        QCOMPARE(f.tracked.first().first, AnalyticsEvent::planUpgradeTapped);
        QCOMPARE(f.tracked.first().second.value(QStringLiteral("current_plan")).toString(), QStringLiteral("Free"));
        QCOMPARE(f.tracked.first().second.value(QStringLiteral("target_plan")).toString(), QStringLiteral("Pro"));
        QVERIFY(plans->isUpgradeNoticeShown());
        plans->upgradeButton()->click(); // every press counts again
        QCOMPARE(f.tracked.size(), 2);
    }

    void noPlansAtAllSaysSo()
    {
        CurrentUserResponse answer = AccountFixture::profile();
        answer.plans.clear();
        AccountWindowFixture f(answer);
        f.loadProfile();
        // The service's answer must carry entitlements; take them away here.
        User user = *f.user->user();
        // The card is built by hand from an empty plan list and no entitlements. With nothing to
        // compare it reports itself unavailable and has no upgrade button.
        PlansCard card(PlanCatalog::planDisplays({}, std::nullopt, user), user, {});
        QVERIFY(card.showsUnavailable());
        QVERIFY(!card.upgradeButton());
    }

    void signingOutElsewhereEmptiesTheOpenWindow()
    {
        AccountWindowFixture f;
        f.loadProfile();
        auto view = f.makeView();
        view->show();
        QTRY_VERIFY(!f.user->isLoadingProfile());
        QVERIFY(!view->showsPlaceholder());
        // The sign-out goes through AuthState and not through the view's own card. waitFor() runs
        // the event loop until it finishes, and the checks follow without polling, so the view
        // must have emptied itself by then.
        QCoro::waitFor(f.auth->signOut());
        QVERIFY(view->showsPlaceholder());
        QCOMPARE(view->header()->nameText(), QStringLiteral("\u2014"));
    }

    // The profile arrives while a control of the sign-out card has the
    // focus: its sections take the placeholder's place and push the card
    // down the column, which follows, so the focused control stays in view.
    void focusedControlStaysInViewAsTheBodyGrows_data()
    {
        QTest::addColumn<bool>("help");
        QTest::newRow("Log Out") << false;
        QTest::newRow("its help") << true;
    }
    void focusedControlStaysInViewAsTheBodyGrows()
    {
        QFETCH(bool, help);
        AccountWindowFixture f;
        FakeService& service = f.account.service;
        // The fixture has scripted a profile answer that comes at once. It is cleared and replaced
        // by one held back, which keeps the placeholder up until the test releases it.
        service.clearScripts();
        service.script("GET", QStringLiteral("/api/users/me"),
                       ScriptedResponse::json(200, AccountFixture::profile().toJson()).heldBack());
        auto view = f.makeView();
        // The window is kept narrow and low so that the loaded sections outgrow the viewport.
        // Without that overflow nothing would need to scroll and the test would prove nothing.
        view->resize(view->minimumWidth(), 420);
        view->show();
        QApplication::setActiveWindow(view.get());
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QTRY_COMPARE(service.heldAnswerCount(), 1);
        QVERIFY(view->showsPlaceholder());

        SignOutCard* card = view->signOutCard();
        // The cast gives both branches of the conditional one common pointer type.
        QWidget* control = help ? static_cast<QWidget*>(card->helpButton()) : card->logOutButton();
        // Tab is sent to the window, so focus travels as it does for a user. The limit of 20 steps
        // ends the loop if the control cannot be reached, and the comparison after it then fails.
        for (int step = 0; step < 20 && view->focusWidget() != control; ++step)
            QTest::keyClick(view->windowHandle(), Qt::Key_Tab, Qt::NoModifier, 10);
        QCOMPARE(view->focusWidget(), control);
        QScrollArea* column = view->findChild<QScrollArea*>();
        // The control has to be in view before the body grows, or the same check at the end would
        // not show that the column followed it.
        QVERIFY(shownWhole(column, control));

        service.releaseHeldAnswers();
        QTRY_VERIFY(!view->showsPlaceholder());
        // Once the column has taken the sections' height.
        QWidget* content = column->widget();
        // Layout runs after the placeholder is gone, so the height is polled. The processEvents()
        // call then lets events still queued run before positions are compared.
        QTRY_VERIFY(content->height() >= content->minimumSizeHint().height());
        QCoreApplication::processEvents();
        QVERIFY(content->height() > column->viewport()->height()); // the sections did push the card down
        QCOMPARE(view->focusWidget(), control);
        QVERIFY(shownWhole(column, control));
    }

    // Pressing the button twice opens and closes the explanation. The state is polled after each
    // press, so it need not change within click() itself.
    void helpButtonTogglesTheExplanation()
    {
        AccountWindowFixture f;
        auto view = f.makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        SignOutCard* card = view->signOutCard();
        card->helpButton()->click();
        QTRY_VERIFY(card->isLogoutInfoPresented());
        card->helpButton()->click();
        QTRY_VERIFY(!card->isLogoutInfoPresented());
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(AccountDetailsViewTest)
#include "AccountDetailsViewTest.moc"
