/*
 * Checks the application's desktop entry in the source tree, once with the external validator and
 * once by matching its lines, both on the path that initTestCase finds.
 */
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// The desktop entry is what makes the browser hand "pellor:" links to us.
class DesktopEntryTest : public QObject {
    Q_OBJECT

    QString m_entry;

private slots:
    // A failure here makes Qt Test skip the tests below, so they can rely on m_entry being set.
    void initTestCase()
    {
        m_entry = QFINDTESTDATA("../../src/app/net.pellor.desktop");
        QVERIFY2(!m_entry.isEmpty(), "net.pellor.desktop not found");
        QVERIFY(!QFINDTESTDATA("../../src/app/net.pellor.svg").isEmpty());
    }

    void validates()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing (package desktop-file-utils)");
        QProcess process;
        process.start(validator, { m_entry });
        // False on a failed start as well as after ten seconds, so the exit code is read only from
        // a finished run.
        QVERIFY(process.waitForFinished(10000));
        QVERIFY2(process.exitCode() == 0, process.readAll().constData());
        QCOMPARE(process.readAll(), QByteArray()); // no hints either
    }

    void handlesThePellorScheme()
    {
        QFile file(m_entry);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // Splitting makes contains() compare whole lines: "Exec=pellor" without %u, which stands
        // for the opened link, would not match.
        const QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY(lines.contains("Exec=pellor %u"));
        QVERIFY(lines.contains("MimeType=x-scheme-handler/pellor;"));
        QVERIFY(lines.contains("Icon=net.pellor"));
    }
};

QTEST_GUILESS_MAIN(DesktopEntryTest)
#include "DesktopEntryTest.moc"
