// A button at work, as the user meets it: it keeps the focus, takes no
// click, key or shortcut until its work is done, and draws itself disabled.

#include "ui/ActionButton.h"
#include "ui/Animations.h"
#include "ui/BusyButton.h"
#include "ui/IconButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

using namespace pellor;

namespace {

// A window with the button between two others, active, the button focused.
struct Row {
    // Adding the buttons to the layout makes this window their parent, so it deletes all three
    // when the Row goes out of scope. A test must not delete the button it passed in.
    QWidget window;
    QAbstractButton* button;
    QToolButton* before = new QToolButton;
    QToolButton* after = new QToolButton;

    explicit Row(QAbstractButton* tested)
        : button(tested)
    {
        auto* layout = new QHBoxLayout(&window);
        // The order here is also the Tab order, which the focus checks rely on: before, button,
        // after. The casts give the list one common element type.
        for (QAbstractButton* each : {static_cast<QAbstractButton*>(before), button, static_cast<QAbstractButton*>(after)}) {
            each->setFocusPolicy(Qt::StrongFocus);
            layout->addWidget(each);
        }
        // Set after the button has its label, because QAbstractButton::setText() replaces the
        // shortcut.
        button->setShortcut(QKeySequence(Qt::ALT | Qt::Key_G));
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Waits for activation before setting the focus, since QApplication::focusWidget() reports a
    // widget only in the active window. Returns false if the window never becomes active, and
    // tests must check this before they send keys.
    bool ready()
    {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        button->setFocus(Qt::TabFocusReason);
        return QApplication::focusWidget() == button;
    }

    // The user's way of pressing the button named `how`.
    void press(const QString& how)
    {
        // Events go to the window, not straight to the button, so Qt's own routing picks the
        // target by position, focus or shortcut. The click point is therefore mapped from button
        // to window coordinates. A name other than the three checked here ends up as the Select
        // key.
        QWindow* handle = window.windowHandle();
        if (how == QLatin1String("click"))
            QTest::mouseClick(handle, Qt::LeftButton, {}, button->mapTo(&window, button->rect().center()));
        else if (how == QLatin1String("shortcut"))
            QTest::keyClick(handle, Qt::Key_G, Qt::AltModifier);
        else
            QTest::keyClick(handle, how == QLatin1String("Space") ? Qt::Key_Space : Qt::Key_Select);
    }
};

} // namespace

class BusyButtonTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    // Four ways of pressing times two kinds of button give eight rows.
    void aBusyButtonKeepsTheFocusAndActsOnNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("actionButton");
        for (const char* how : {"click", "Space", "Select", "shortcut"}) {
            QTest::addRow("%s, action button", how) << QString::fromLatin1(how) << true;
            QTest::addRow("%s, icon button", how) << QString::fromLatin1(how) << false;
        }
    }
    void aBusyButtonKeepsTheFocusAndActsOnNothing()
    {
        QFETCH(QString, how);
        QFETCH(bool, actionButton);
        Row row(actionButton ? static_cast<QAbstractButton*>(new ActionButton(QStringLiteral("Generate Code")))
                             : new IconButton(QStringLiteral("refresh"), QStringLiteral("Generate a new code")));
        QVERIFY(row.ready());
        // The spy watches from before the work starts, so its count covers the busy and the idle
        // press together.
        QSignalSpy clicks(row.button, &QAbstractButton::clicked);

        BusyButton::setBusy(row.button, true);
        // Qt takes the focus from a widget that is disabled with setEnabled(false). The busy state
        // must not do that, although the button looks disabled.
        QCOMPARE(QApplication::focusWidget(), row.button);
        QVERIFY(!BusyButton::looksEnabled(row.button));
        row.press(how);
        QCOMPARE(clicks.size(), 0);
        QVERIFY(!row.button->isDown());
        QCOMPARE(QApplication::focusWidget(), row.button);

        // Tab still moves on, and back.
        QTest::keyClick(row.window.windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), row.after);
        QTest::keyClick(row.window.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), row.button);

        BusyButton::setBusy(row.button, false);
        QVERIFY(BusyButton::looksEnabled(row.button));
        // The same press now has to work, which shows that the zero above came from the busy state
        // and not from an event that missed the button. The total is 0 + 1, and QTRY_COMPARE keeps
        // polling in case the click arrives through the event loop.
        row.press(how);
        QTRY_COMPARE(clicks.size(), 1);
    }

    // A press begun before the work started ends with it, with no click.
    void aPressBegunBeforeTheWorkEndsWithNoClick()
    {
        Row row(new ActionButton(QStringLiteral("Generate Code")));
        QVERIFY(row.ready());
        QSignalSpy clicks(row.button, &QAbstractButton::clicked);
        // Space pushes a button down on the key press and clicks on the release, so work can begin
        // between the two. Starting it must lift the button at once, and the later release must
        // then find nothing to finish.
        QTest::keyPress(row.window.windowHandle(), Qt::Key_Space);
        QVERIFY(row.button->isDown());
        BusyButton::setBusy(row.button, true);
        QVERIFY(!row.button->isDown());
        QTest::keyRelease(row.window.windowHandle(), Qt::Key_Space);
        QCOMPARE(clicks.size(), 0);
        QCOMPARE(QApplication::focusWidget(), row.button);
    }
};

QTEST_MAIN(BusyButtonTest)
#include "BusyButtonTest.moc"
