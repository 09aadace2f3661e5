#include "ui/UrlOpener.h"

#include <QTest>

using pellor::UrlOpener;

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
        QTest::newRow("scheme in capitals") << "HTTPS://example.com/" << true;
        QTest::newRow("mailto") << "mailto:support@example.com" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("our own scheme") << "pellor://auth/callback?ott=1" << false;
        QTest::newRow("ftp") << "ftp://example.com/file" << false;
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
        QCOMPARE(handed.size(), launched ? 1 : 0);
    }

    void launcherRefusalIsReported()
    {
        const UrlOpener opener([](const QUrl&) { return false; });
        QVERIFY(!opener.open(QUrl(QStringLiteral("https://example.com"))));
    }
};

QTEST_GUILESS_MAIN(UrlOpenerTest)
#include "UrlOpenerTest.moc"
