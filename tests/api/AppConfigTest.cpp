/*
 * Checks that the configuration starts from the addresses set at build time and that entries in a
 * settings file replace them only when usable. Each override row writes one key, reads the
 * configuration back and compares that one field. A refused value leaves the build value in place.
 */
#include "api/AppConfig.h"

#include "BuildConfig.h"

#include "support/ScratchFolder.h"

#include <QSettings>
#include <QtTest>

using namespace pellor;
using pellor::test::ScratchFolder;

// Build-time addresses and their overrides from the settings file.
class AppConfigTest : public QObject {
    Q_OBJECT

private slots:
    void defaultsAreTheBuildValues();
    void overrides_data();
    void overrides();
};

void AppConfigTest::defaultsAreTheBuildValues()
{
    const AppConfig config = AppConfig::defaults();
    QCOMPARE(config.apiBaseUrl, QString::fromUtf8(build::apiBaseUrl));
    QCOMPARE(config.changelogUrl, QString::fromUtf8(build::changelogUrl));
    QCOMPARE(config.movieSiteDomain, QString::fromUtf8(build::movieSiteDomain));
    QCOMPARE(config.updateFeedUrl, QString::fromUtf8(build::updateFeedUrl));
    QCOMPARE(config.analyticsUrl, QString::fromUtf8(build::analyticsUrl));
}

void AppConfigTest::overrides_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // empty: the build value stays

    QTest::newRow("base address, trailing slash dropped") << "apiBaseUrl" << "http://127.0.0.1:8080/" << "http://127.0.0.1:8080";
    // Only web addresses are accepted, so a file address falls back.
    QTest::newRow("base address not a web address") << "apiBaseUrl" << "file:///tmp/x" << "";
    QTest::newRow("blank value") << "apiBaseUrl" << "   " << "";
    QTest::newRow("changelog") << "changelogUrl" << "https://example.test/c.json" << "https://example.test/c.json";
    // The domain is lowered in case; with a path behind it, as in the next row, it is refused.
    QTest::newRow("movie domain") << "movieSiteDomain" << "Movies.Example.test" << "movies.example.test";
    QTest::newRow("movie domain with a path") << "movieSiteDomain" << "example.test/evil" << "";
}

void AppConfigTest::overrides()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    // A scratch folder keeps the test away from real settings.
    ScratchFolder dir;
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // Overrides are read from the "config" group.
    settings.setValue(QStringLiteral("config/") + key, value);
    const AppConfig config = AppConfig::fromSettings(settings);
    const AppConfig defaults = AppConfig::defaults();

    // Picks the field a row is about. Any key not named here reads the movie domain, so a row with
    // a new key needs its own branch.
    const auto field = [&](const AppConfig& c) {
        if (key == u"apiBaseUrl")
            return c.apiBaseUrl;
        if (key == u"changelogUrl")
            return c.changelogUrl;
        return c.movieSiteDomain;
    };
    QCOMPARE(field(config), expected.isEmpty() ? field(defaults) : expected);
}

QTEST_GUILESS_MAIN(AppConfigTest)
#include "AppConfigTest.moc"
