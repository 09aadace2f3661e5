/*
 * Runs AppearanceController against settings files in a scratch folder and checks both what it
 * selects and what it leaves in the store. The controller reads the stored choice when it is
 * created, and may rewrite or remove it there, so tests that need a stored value write it first.
 * Each test or data row takes a new file from freshFile(), which keeps one choice from leaking
 * into the next. The last test differs in that it changes the style and palette of the whole
 * application.
 */
#include "persistence/LocalStore.h"
#include "ui/AppearanceController.h"
#include "ui/Palette.h"

#include "support/ScratchFolder.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStyle>
#include <QProxyStyle>
#include <QTest>

using pellor::AppAppearance;
using pellor::AppearanceController;
using pellor::LocalStore;
using pellor::test::ScratchFolder;

namespace {
// The tests read and write this key directly, beneath the controller, so it must stay the same as
// the key the controller uses.
const QString key = QStringLiteral("appearance.selection");
}

class AppearanceControllerTest : public QObject {
    Q_OBJECT
private:
    ScratchFolder m_dir;
    int m_files = 0;

    // The counter grows before it is used, so the first file is settings-1.ini. It belongs to the
    // test object, which lives through all the tests, so no name comes up twice.
    QString freshFile() { return m_dir.filePath(QStringLiteral("settings-%1.ini").arg(++m_files)); }

private slots:
    void storedChoiceAtCreation_data()
    {
        // An invalid QVariant stands for "no entry" in both stored columns. The other values are
        // the raw bytes in the file, with the quotation marks as part of them.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("lightSelectable");
        QTest::addColumn<AppAppearance>("expected");
        QTest::addColumn<QVariant>("storedAfter");
        QTest::newRow("nothing stored") << QVariant() << false << AppAppearance::dark << QVariant();
        QTest::newRow("dark stored") << QVariant(QByteArray("\"dark\"")) << false << AppAppearance::dark
                                     << QVariant(QByteArray("\"dark\""));
        // A light choice that is not allowed is replaced in the store as well, not just ignored
        // for this run.
        QTest::newRow("light turned back to dark") << QVariant(QByteArray("\"light\"")) << false << AppAppearance::dark
                                                   << QVariant(QByteArray("\"dark\""));
        QTest::newRow("light kept when selectable") << QVariant(QByteArray("\"light\"")) << true << AppAppearance::light
                                                    << QVariant(QByteArray("\"light\""));
        // Well-formed but not a known appearance. The entry is dropped instead of being
        // overwritten with the default.
        QTest::newRow("unreadable removed") << QVariant(QByteArray("\"sepia\"")) << false << AppAppearance::dark
                                            << QVariant();
    }
    void storedChoiceAtCreation()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, lightSelectable);
        QFETCH(AppAppearance, expected);
        QFETCH(QVariant, storedAfter);
        LocalStore store(freshFile());
        if (stored.isValid())
            store.defaults().setValue(key, stored);
        // Created after the value is written, because the stored choice is read during
        // construction.
        AppearanceController controller(store, lightSelectable);
        QCOMPARE(controller.selection(), expected);
        QCOMPARE(store.defaults().value(key), storedAfter);
    }

    void lightNeverChosenWhenNotSelectable()
    {
        LocalStore store(freshFile());
        AppearanceController controller(store, false);
        QSignalSpy spy(&controller, &AppearanceController::selectionChanged);
        // A refused choice leaves no trace: the selection stays dark, no signal is sent and the
        // key is not created.
        controller.setSelection(AppAppearance::light);
        controller.setSelection(AppAppearance::dark);  // unchanged: writes nothing
        QCOMPARE(controller.selection(), AppAppearance::dark);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!store.defaults().contains(key));
        QVERIFY(!controller.lightModeSelectable());
    }

    void selectableControllerStoresAndKeepsLight()
    {
        // The path is kept so that a second store can open the same file. The inner block destroys
        // the first controller and store before that, so the choice can only come back from disk.
        const QString file = freshFile();
        {
            LocalStore store(file);
            AppearanceController controller(store, true);
            QSignalSpy spy(&controller, &AppearanceController::selectionChanged);
            controller.setSelection(AppAppearance::light);
            QCOMPARE(spy.count(), 1);
            QCOMPARE(store.defaults().value(key).toByteArray(), QByteArray("\"light\""));
        }
        LocalStore reopened(file);
        AppearanceController again(reopened, true);
        QCOMPARE(again.selection(), AppAppearance::light);
    }

    void applyingGivesTheApplicationTheDarkLook()
    {
        LocalStore store(freshFile());
        AppearanceController controller(store, false);
        controller.applyToApplication();
        // Fusion, under the app's small proxy that drops focus frames in highlighted rows.
        QStyle* style = QApplication::style();
        // The style may be wrapped in a proxy or not; unwrapping it first lets the name check work
        // in both cases.
        if (auto* proxy = qobject_cast<QProxyStyle*>(style))
            style = proxy->baseStyle();
        QCOMPARE(style->name().toLower(), QStringLiteral("fusion"));
        QCOMPARE(QApplication::palette().color(QPalette::WindowText), QColor(224, 224, 224));
        // Lightness runs from 0 to 255, so this asks for a clearly dark window without pinning the
        // exact shade.
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 80);
        QCOMPARE(pellor::Palette::appearance(), AppAppearance::dark);
    }
};

QTEST_MAIN(AppearanceControllerTest)
#include "AppearanceControllerTest.moc"
