/*
 * Tests loading the changelog over HTTP and showing it in the popover. A scripted local service
 * answers the requests, so both good replies and failures run through the real load path. The
 * model keeps its entries, an error message and a loading flag; the popover takes ownership of a
 * model and picks its list or empty state from it. The address rule and the link rule are checked
 * without any network.
 */
#include "feed/ChangelogPopoverView.h"
#include "feed/ChangelogViewModel.h"
#include "support/FakeService.h"

#include <QLabel>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

class ChangelogViewModelTest : public QObject {
    Q_OBJECT

private slots:
    void loadsWithoutCredentials()
    {
        FakeService service;
        service.script("GET", QStringLiteral("/pellor/changelog.json"),
                       ScriptedResponse::text(200, R"({"1.0.0": ["First"], "1.1.0": ["Second"]})", "application/json"));
        ChangelogViewModel model(QUrl(service.baseUrl() + QStringLiteral("/pellor/changelog.json")));
        // Runs the event loop until the load has finished, so the checks below see its final
        // state.
        QCoro::waitFor(model.load());
        QCOMPARE(model.entries().size(), 2);
        QCOMPARE(model.entries().first().version, QStringLiteral("1.1.0"));
        QVERIFY(!model.errorMessage());
        QVERIFY(!model.isLoading());
        // The changelog is public, so the request must carry neither a token nor cookies.
        const RecordedRequest request = service.requests().first();
        QVERIFY(!request.hasHeader("Authorization"));
        QVERIFY(!request.hasHeader("Cookie"));
    }

    void failuresKeepEntriesAndSayWhy_data()
    {
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::newRow("html error page") << ScriptedResponse::text(502, "<html>Bad Gateway</html>", "text/html");
        QTest::newRow("wrong value type") << ScriptedResponse::text(200, R"({"1.2.0": "Fixed"})", "application/json");
        QTest::newRow("dropped connection") << ScriptedResponse::dropped();
        // Valid JSON of the right shape, with a single string ten bytes longer than the limit, so
        // only its size can make the load fail.
        QTest::newRow("far too large") << ScriptedResponse::text(
            200, "{\"1.0\": [\"" + QByteArray(int(ChangelogViewModel::maximumBytes) + 10, 'a') + "\"]}", "application/json");
    }

    // The first load succeeds and the second gets the failing answer. The entry from the first
    // must survive, next to a message that is not empty, and the loading flag must be cleared on
    // failure too.
    void failuresKeepEntriesAndSayWhy()
    {
        QFETCH(ScriptedResponse, answer);
        FakeService service;
        const QString path = QStringLiteral("/pellor/changelog.json");
        // The answers are used in order, one for each load.
        service.script("GET", path, QList<ScriptedResponse>{ScriptedResponse::text(200, R"({"1.0.0": ["First"]})"), answer});
        ChangelogViewModel model(QUrl(service.baseUrl() + path));
        QCoro::waitFor(model.load());
        QCOMPARE(model.entries().size(), 1);
        QCoro::waitFor(model.load());
        QCOMPARE(model.entries().size(), 1);
        QVERIFY(model.errorMessage().has_value());
        QVERIFY(!model.errorMessage()->isEmpty());
        QVERIFY(!model.isLoading());
    }

    // Plain http is accepted only for the loopback address. A bare file name has no scheme and is
    // refused like the file address.
    void onlySecureAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://example.net/pellor/changelog.json" << true;
        QTest::newRow("plain http elsewhere") << "http://example.net/pellor/changelog.json" << false;
        QTest::newRow("http on this machine") << "http://127.0.0.1:8080/pellor/changelog.json" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("not an address") << "changelog.json" << false;
    }

    void onlySecureAddressesAreFetched()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(ChangelogViewModel::isAllowedAddress(QUrl(address)), allowed);
    }

    // 1.4 and 1.4.0 are equal as numbers, so the mark has to go by the exact text; a numeric
    // comparison would mark both.
    void popoverMarksOnlyTheRunningVersion()
    {
        FakeService service;
        service.script("GET", QStringLiteral("/c.json"),
                       ScriptedResponse::text(200, R"({"1.4": ["Old"], "1.4.0": ["New"], "1.3.0": ["*Older*"]})"));
        auto model = std::make_unique<ChangelogViewModel>(QUrl(service.baseUrl() + QStringLiteral("/c.json")));
        ChangelogPopoverView view(std::move(model), QStringLiteral("1.4.0"));
        view.show();
        // The test never calls load itself: the view starts it, and this waits for the list to
        // appear.
        QTRY_COMPARE(view.body(), ChangelogPopoverView::Body::List);
        QCOMPARE(view.markedVersions(), QStringList{QStringLiteral("1.4.0")});
        QCOMPARE(view.versionPill()->text(), QStringLiteral("Your version: v1.4.0"));
    }

    // An empty object loads without an error, so the popover shows its empty state with the
    // message label hidden. With no running version given, there is no version pill either.
    void popoverShowsTheEmptyStateWithTheReason()
    {
        FakeService service;
        service.script("GET", QStringLiteral("/c.json"), ScriptedResponse::text(200, "{}"));
        auto model = std::make_unique<ChangelogViewModel>(QUrl(service.baseUrl() + QStringLiteral("/c.json")));
        ChangelogPopoverView view(std::move(model), std::nullopt);
        view.show();
        // The flag is also false before loading starts, so the request count is checked with it;
        // otherwise the wait could end too early.
        QTRY_VERIFY(service.requests().size() == 1 && !view.model().isLoading());
        QCOMPARE(view.body(), ChangelogPopoverView::Body::Empty);
        QVERIFY(view.emptyMessage()->isHidden());
        QVERIFY(!view.versionPill());
    }

    void changeLinksOpenOnlyWebAddresses()
    {
        QVERIFY(ChangelogPopoverView::opensLink(QUrl(QStringLiteral("https://example.net"))));
        QVERIFY(!ChangelogPopoverView::opensLink(QUrl(QStringLiteral("mailto:a@example.net"))));
        QVERIFY(!ChangelogPopoverView::opensLink(QUrl(QStringLiteral("file:///etc/passwd"))));
    }
};

QTEST_MAIN(ChangelogViewModelTest)
#include "ChangelogViewModelTest.moc"
