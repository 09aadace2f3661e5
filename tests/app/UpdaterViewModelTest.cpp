/*
 * Checks how a fetched update document is judged against the running version, and how a whole
 * check behaves over HTTP. The table-driven test passes documents straight to the static
 * evaluateFeed, so it needs no service. The other tests build an UpdaterViewModel from a feed
 * address, a current version and a URL opener, then block on its coroutine until the result
 * arrives. That result is what openDownloadPage takes afterwards.
 */
#include "app/UpdaterViewModel.h"
#include "support/FakeService.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace pellor;
using namespace pellor::test;

// Lets the enum travel through the QVariant-based test table, as addColumn and QFETCH require.
Q_DECLARE_METATYPE(pellor::UpdateCheckResult::Kind)

class UpdaterViewModelTest : public QObject {
    Q_OBJECT

    static QByteArray feed(const QString& version, const QString& url = QStringLiteral("https://pellor.net/download"))
    {
        return QJsonDocument(QJsonObject{{QStringLiteral("version"), version}, {QStringLiteral("url"), url}}).toJson();
    }

private slots:
    void evaluateFeed_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<UpdateCheckResult::Kind>("kind");
        using Kind = UpdateCheckResult::Kind;
        QTest::newRow("newer") << feed(QStringLiteral("1.3.0")) << Kind::available;
        // Compared as text, "1.2.10" would sort before "1.2.9" because '1' < '9'; compared by
        // number, 10 > 9 makes it newer.
        QTest::newRow("newer patch, numeric not textual") << feed(QStringLiteral("1.2.10")) << Kind::available;
        QTest::newRow("same") << feed(QStringLiteral("1.2.9")) << Kind::upToDate;
        // The feed has four parts against three in "1.2.9"; the extra zero must not count as
        // newer.
        QTest::newRow("same, fewer parts") << feed(QStringLiteral("1.2.9.0")) << Kind::upToDate;
        QTest::newRow("older") << feed(QStringLiteral("1.1.0")) << Kind::upToDate;
        QTest::newRow("pre-release text") << feed(QStringLiteral("1.3.0-beta")) << Kind::failed;
        QTest::newRow("not a version") << feed(QStringLiteral("latest")) << Kind::failed;
        // Version 2.0 would otherwise be an available update, so only the address can make this
        // row and the next fail.
        QTest::newRow("download page is a file")
            << feed(QStringLiteral("2.0"), QStringLiteral("file:///usr/bin/pellor")) << Kind::failed;
        QTest::newRow("download page is another scheme")
            << feed(QStringLiteral("2.0"), QStringLiteral("pellor://auth/callback")) << Kind::failed;
        QTest::newRow("missing url") << QByteArray("{\"version\":\"2.0\"}") << Kind::failed;
        QTest::newRow("version is a number") << QByteArray("{\"version\":2,\"url\":\"https://a.b\"}") << Kind::failed;
        QTest::newRow("not JSON") << QByteArray("<html>") << Kind::failed;
    }

    void evaluateFeed()
    {
        QFETCH(QByteArray, document);
        QFETCH(UpdateCheckResult::Kind, kind);
        const UpdateCheckResult result = UpdaterViewModel::evaluateFeed(document, QStringLiteral("1.2.9"));
        QCOMPARE(result.kind, kind);
        // An error text must be present exactly when the check failed, so both other kinds leave
        // it empty.
        QCOMPARE(result.errorText.isEmpty(), kind != UpdateCheckResult::Kind::failed);
    }

    // The whole check against a feed on the wire, and the download page
    // handed to the browser only when asked.
    void checksTheFeed()
    {
        FakeService service;
        // The replies are used in order: the first check gets version 1.4.0, the second a server
        // error.
        service.script("GET", QStringLiteral("/latest.json"),
                       {ScriptedResponse::text(200, feed(QStringLiteral("1.4.0")), "application/json"),
                        ScriptedResponse::text(500, "oops")});
        QList<QUrl> opened;
        // The opener records addresses instead of starting a browser; returning true reports
        // success.
        UpdaterViewModel updater({QUrl(service.baseUrl() + QStringLiteral("/latest.json")), QStringLiteral("1.0.0"),
                                  UrlOpener([&](const QUrl& url) {
                                      opened << url;
                                      return true;
                                  })});
        // Connected before the first check so that both are counted; a failed check must emit the
        // signal too.
        QSignalSpy finished(&updater, &UpdaterViewModel::checkFinished);

        const UpdateCheckResult available = QCoro::waitFor(updater.checkForUpdates());
        QCOMPARE(available.kind, UpdateCheckResult::Kind::available);
        QCOMPARE(available.latestVersion, QStringLiteral("1.4.0"));
        QVERIFY(opened.isEmpty());
        QVERIFY(updater.openDownloadPage(available));
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://pellor.net/download"))});

        const UpdateCheckResult failed = QCoro::waitFor(updater.checkForUpdates());
        QCOMPARE(failed.kind, UpdateCheckResult::Kind::failed);
        QVERIFY(!updater.openDownloadPage(failed));
        QCOMPARE(finished.size(), 2);
        QVERIFY(!updater.isChecking());
    }

    void noFeedAddress()
    {
        // With an empty address the check must still complete, and report failure.
        UpdaterViewModel updater({QUrl(), QStringLiteral("1.0.0"), UrlOpener([](const QUrl&) { return true; })});
        QCOMPARE(QCoro::waitFor(updater.checkForUpdates()).kind, UpdateCheckResult::Kind::failed);
    }
};

QTEST_GUILESS_MAIN(UpdaterViewModelTest)
#include "UpdaterViewModelTest.moc"
