/*
 * Checks which addresses may leave the app and by which route. UrlOpener and LinkRouter are given
 * callbacks in place of the real launcher, so a test can compare what open() returns with the
 * addresses that were really handed over. UrlOpener passes on web and mail addresses, while
 * LinkRouter sorts a link into desktop, app or refused. The last test uses the handler registered
 * for app links, which counts only as long as its owner object lives.
 */
#include "ui/LinkRouter.h"
#include "ui/UrlOpener.h"

#include <QTest>

#include <memory>

using pellor::LinkRouter;
using pellor::UrlOpener;

// Lets the enum be a column type in the data tables; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(pellor::LinkRouter::Destination)

// Only web and mail addresses ever reach the desktop's launcher.
class UrlOpenerTest : public QObject {
    Q_OBJECT
private slots:
    void open_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("launched");
        QTest::newRow("https") << "https://accounts.example.com/login?x=1" << true;
        QTest::newRow("http") << "http://127.0.0.1:8080/login" << true;
        // QUrl turns the scheme into lower case when it parses, so capitals make no difference.
        QTest::newRow("scheme in capitals") << "HTTPS://example.com/" << true;
        QTest::newRow("mailto") << "mailto:support@example.com" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("our own scheme") << "pellor://auth/callback?ott=1" << false;
        QTest::newRow("ftp") << "ftp://example.com/file" << false;
        // The scheme is allowed, but with three slashes the host is empty, and that is enough to
        // refuse it.
        QTest::newRow("web without host") << "https:///path" << false;
        QTest::newRow("relative") << "/login" << false;
        QTest::newRow("empty") << "" << false;
    }
    void open()
    {
        QFETCH(QString, address);
        QFETCH(bool, launched);
        QList<QUrl> handed;
        const UrlOpener opener([&handed](const QUrl& url) {
            handed.append(url);
            return true;
        });
        QCOMPARE(opener.open(QUrl(address)), launched);
        // The launcher always accepts here, so false comes from the opener itself, and the empty
        // list shows that the address was refused before the launcher was asked.
        QCOMPARE(handed.size(), launched ? 1 : 0);
    }

    void launcherRefusalIsReported()
    {
        // The address is one the opener allows, so false can come only from the launcher.
        const UrlOpener opener([](const QUrl&) { return false; });
        QVERIFY(!opener.open(QUrl(QStringLiteral("https://example.com"))));
    }

    // Links clicked in item text: the desktop gets web, mail and note links,
    // the app keeps its own, and nothing else goes anywhere.
    void routeClickedLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<LinkRouter::Destination>("destination");
        using D = LinkRouter::Destination;
        QTest::newRow("https") << "https://example.com/page" << D::desktop;
        QTest::newRow("mailto") << "mailto:ann@example.com" << D::desktop;
        QTest::newRow("note") << "obsidian://open?vault=Work&file=Plans%2FQ3" << D::desktop;
        QTest::newRow("note in capitals") << "OBSIDIAN://open?vault=Work" << D::desktop;
        // An accepted scheme with nothing after it is refused.
        QTest::newRow("note naming nothing") << "obsidian:" << D::refused;
        // UrlOpener refuses this scheme; the router keeps it inside the app.
        QTest::newRow("our own link") << "pellor://board/launch?title=Launch" << D::app;
        QTest::newRow("sign-in callback") << "pellor://auth/callback?ott=1" << D::app;
        QTest::newRow("file") << "file:///etc/passwd" << D::refused;
        QTest::newRow("file without slashes") << "file:/etc/passwd" << D::refused;
        QTest::newRow("javascript") << "javascript:alert(1)" << D::refused;
        QTest::newRow("another program") << "ssh://example.com" << D::refused;
        QTest::newRow("relative") << "notes/plan.md" << D::refused;
        QTest::newRow("empty") << "" << D::refused;
    }
    void routeClickedLinks()
    {
        QFETCH(QString, address);
        QFETCH(LinkRouter::Destination, destination);
        QList<QUrl> desktop;
        QList<QUrl> app;
        const LinkRouter router(
            [&desktop](const QUrl& url) {
                desktop << url;
                return true;
            },
            [&app](const QUrl& url) {
                app << url;
                return true;
            });
        QCOMPARE(LinkRouter::destinationOf(QUrl(address)), destination);
        // Both callbacks return true, so only a refusal by the router can make open() return
        // false.
        QCOMPARE(router.open(QUrl(address)), destination != LinkRouter::Destination::refused);
        // Together with the next check: a link goes to one side only, and a refused one to
        // neither.
        QCOMPARE(desktop.size(), destination == LinkRouter::Destination::desktop ? 1 : 0);
        QCOMPARE(app.size(), destination == LinkRouter::Destination::app ? 1 : 0);
    }

    // The app's own links reach the handler the window registered, and
    // nowhere once that window is gone.
    void appLinksReachTheRegisteredHandler()
    {
        const QUrl link(QStringLiteral("pellor://board/launch"));
        QList<QUrl> handled;
        // Held by pointer so that the test can end the owner's life between the two calls to
        // open().
        auto owner = std::make_unique<QObject>();
        LinkRouter::setAppHandler(owner.get(), [&handled](const QUrl& url) {
            handled << url;
            return true;
        });
        // Built without callbacks, so app links go to the registered handler.
        const LinkRouter router;
        QVERIFY(router.open(link));
        QCOMPARE(handled, QList<QUrl>{link});
        owner.reset();
        // The same router now refuses the link: the owner's life counts at the time of the call,
        // not when the router was made.
        QVERIFY(!router.open(link));
        QCOMPARE(handled.size(), 1);
    }
};

// No window is needed, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(UrlOpenerTest)
#include "UrlOpenerTest.moc"
