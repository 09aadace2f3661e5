#include "persistence/InMemoryTokenStore.h"
#include "persistence/Keychain.h"

#include <qt6keychain/keychain.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <memory>

using namespace pellor;

// The same behaviour from the in-memory store and from a real Secret Service.
class KeychainTest : public QObject {
    Q_OBJECT

    static bool keyringAvailable() { return qEnvironmentVariableIsSet("PELLOR_TEST_KEYRING"); }

    // Never the app's own service: run against a developer's keyring, the test
    // would otherwise delete their sign-in.
    static QString testService() { return QStringLiteral("net.pellor.tests"); }

    std::unique_ptr<TokenStore> makeStore(const QString& kind)
    {
        if (kind == QLatin1String("keychain"))
            return std::make_unique<Keychain>(std::chrono::seconds(20), testService());
        return std::make_unique<InMemoryTokenStore>();
    }

private slots:
    void usesItsOwnService()
    {
        QVERIFY(testService() != Keychain::serviceName());
        QCOMPARE(Keychain().service(), Keychain::serviceName());
        QCOMPARE(Keychain(std::chrono::seconds(1), testService()).service(), testService());
    }

    void tokens_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("in memory") << QStringLiteral("memory");
        QTest::newRow("secret service") << QStringLiteral("keychain");
    }
    void tokens()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("keychain") && !keyringAvailable())
            QSKIP("No unlocked gnome-keyring: run the tests through scripts/with-keyring.sh inside dbus-run-session");
        const std::unique_ptr<TokenStore> store = makeStore(kind);
        const QString access = TokenStore::accessTokenAccount();
        const QString refresh = TokenStore::refreshTokenAccount();
        store->remove(access);
        store->remove(refresh);

        QCOMPARE(store->read(access), std::optional<QString>());
        store->remove(access); // nothing there: silently fine

        store->save(QStringLiteral("first-ä"), access);
        store->save(QStringLiteral("second-ä"), access);
        store->save(QStringLiteral("refresh"), refresh);
        QCOMPARE(store->read(access), std::optional<QString>(QStringLiteral("second-ä")));
        QCOMPARE(store->read(refresh), std::optional<QString>(QStringLiteral("refresh")));

        store->save(QString(), access); // empty is present, not absent
        QCOMPARE(store->read(access), std::optional<QString>(QString()));

        store->remove(access);
        QCOMPARE(store->read(access), std::optional<QString>());
        QCOMPARE(store->read(refresh), std::optional<QString>(QStringLiteral("refresh")));
        store->remove(refresh);

        if (kind == QLatin1String("keychain")) {
            // A second instance reads what the first one stored: it lives in the keyring.
            store->save(QStringLiteral("kept"), access);
            QCOMPARE(Keychain(std::chrono::seconds(20), testService()).read(access), std::optional<QString>(QStringLiteral("kept")));
            store->remove(access);
        }
    }

    // The read that start-up uses answers what `read` answers, while the
    // caller's thread goes on with its events.
    void readLaterAnswersLikeRead_data() { tokens_data(); }
    void readLaterAnswersLikeRead()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("keychain") && !keyringAvailable())
            QSKIP("No unlocked gnome-keyring: run the tests through scripts/with-keyring.sh inside dbus-run-session");
        const std::unique_ptr<TokenStore> store = makeStore(kind);
        const QString account = QStringLiteral("pellor-test-later");
        store->save(QStringLiteral("token-\u00e9"), account);

        bool eventsRan = false;
        QTimer::singleShot(0, [&] { eventsRan = true; });
        std::optional<std::optional<QString>> answer;
        auto reading = [&]() -> QCoro::Task<> { answer = co_await store->readLater(account); };
        reading();
        if (kind == QLatin1String("keychain"))
            QVERIFY(!answer); // nothing yet: the keyring answers on its own thread
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 20000);
        QCOMPARE(*answer, std::optional<QString>(QStringLiteral("token-\u00e9")));
        QTRY_VERIFY(eventsRan);

        store->remove(account);
        answer.reset();
        reading();
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 20000);
        QCOMPARE(*answer, std::optional<QString>());
    }

    void bytesThatAreNotUtf8ReadAsAbsent()
    {
        if (!keyringAvailable())
            QSKIP("No unlocked gnome-keyring: run the tests through scripts/with-keyring.sh inside dbus-run-session");
        Keychain keychain(std::chrono::seconds(20), testService());
        const QString account = QStringLiteral("pellor-test-binary");
        keychain.remove(account);
        // Removing is queued; a read queued behind it waits for it to end.
        QCOMPARE(keychain.read(account), std::optional<QString>());

        // Kept until the end: a job deletes itself after finishing unless told not to.
        auto job = std::make_unique<QKeychain::WritePasswordJob>(testService());
        job->setAutoDelete(false);
        job->setInsecureFallback(false);
        job->setKey(account);
        job->setBinaryData(QByteArray("\xff\xfe token", 8));
        QSignalSpy finished(job.get(), &QKeychain::Job::finished);
        job->start();
        QVERIFY(finished.wait(20000));
        QCOMPARE(job->error(), QKeychain::NoError);

        QCOMPARE(keychain.read(account), std::optional<QString>());
        keychain.remove(account);
    }
};

QTEST_GUILESS_MAIN(KeychainTest)
#include "KeychainTest.moc"
