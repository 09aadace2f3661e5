#include "ui/KeyboardFocusRing.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

using namespace pellor;

// The ring shows where the keyboard put the focus, and only there.
class KeyboardFocusRingTest : public QObject {
    Q_OBJECT

private slots:
    // The focused field leaves (hidden or disabled) by a click on a button
    // that takes no focus, or by a key: Qt hands the focus on to the next
    // control either way. After the click no ring shows; after the key the
    // ring follows the focus.
    void focusHandedOnKeepsTheWayItMoved_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("disable");
        QTest::newRow("a click hides the field") << false << false;
        QTest::newRow("a click disables the field") << false << true;
        QTest::newRow("a key hides the field") << true << false;
        QTest::newRow("a key disables the field") << true << true;
    }
    void focusHandedOnKeepsTheWayItMoved()
    {
        QFETCH(bool, byKey);
        QFETCH(bool, disable);
        KeyboardFocusRing ring;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit;
        auto* second = new QLineEdit;
        auto* leave = new QPushButton(QStringLiteral("Leave"));
        leave->setFocusPolicy(Qt::TabFocus); // like the rail's buttons: a click leaves the focus where it is
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(leave);
        const auto makeFirstLeave = [&] {
            if (disable)
                first->setEnabled(false);
            else
                first->hide();
        };
        connect(leave, &QPushButton::clicked, &window, makeFirstLeave);
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), &window);
        connect(shortcut, &QShortcut::activated, &window, makeFirstLeave);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        if (byKey) {
            // Shift+Tab from the second field: the first has the focus by a key.
            second->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier, 10);
            QCOMPARE(QApplication::focusWidget(), first);
            QVERIFY(KeyboardFocusRing::showsFocusOf(first));
            QTest::keyClick(first, Qt::Key_L, Qt::ControlModifier, 10);
        } else {
            QTest::mouseClick(first, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), first);
            QTest::mouseClick(leave, Qt::LeftButton);
        }
        QCOMPARE(QApplication::focusWidget(), second);
        QCOMPARE(KeyboardFocusRing::showsFocusOf(second), byKey);
    }

    // A dialog opens with its default button focused. Opened by a click,
    // also after keyboard use, no ring shows in it; opened by a key (Space on
    // the button the user tabbed to, or a shortcut after a click), the ring
    // shows on its default button.
    void aDialogOpensTheWayItWasOpened_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ringed");
        QTest::newRow("a click") << "click" << false;
        QTest::newRow("a click after Tab") << "Tab, click" << false;
        QTest::newRow("Space on the tabbed-to button") << "Tab, Space" << true;
        QTest::newRow("a shortcut after a click") << "click, shortcut" << true;
    }
    void aDialogOpensTheWayItWasOpened()
    {
        QFETCH(QString, how);
        QFETCH(bool, ringed);
        KeyboardFocusRing ring;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        auto* ask = new QPushButton(QStringLiteral("Ask"));
        layout->addWidget(field);
        layout->addWidget(ask);
        QPointer<QMessageBox> question;
        const auto open = [&] {
            question = new QMessageBox(QMessageBox::Warning, QStringLiteral("Ask"), QStringLiteral("Sure?"),
                                       QMessageBox::NoButton, &window);
            question->addButton(QStringLiteral("Go"), QMessageBox::DestructiveRole);
            QPushButton* cancel = question->addButton(QMessageBox::Cancel);
            question->setDefaultButton(cancel);
            question->setAttribute(Qt::WA_DeleteOnClose);
            question->open();
        };
        connect(ask, &QPushButton::clicked, &window, open);
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &window);
        connect(shortcut, &QShortcut::activated, &window, open);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        if (how.startsWith(QLatin1String("Tab"))) {
            field->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(field, Qt::Key_Tab, Qt::NoModifier, 10);
            QCOMPARE(QApplication::focusWidget(), ask);
            QVERIFY(KeyboardFocusRing::showsFocusOf(ask));
        }
        if (how.endsWith(QLatin1String("Space"))) {
            QTest::keyClick(ask, Qt::Key_Space, Qt::NoModifier, 10);
        } else if (how.endsWith(QLatin1String("shortcut"))) {
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier, 10);
        } else {
            QTest::mouseClick(ask, Qt::LeftButton);
        }
        QTRY_VERIFY(question && question->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(question));
        QAbstractButton* cancel = question->button(QMessageBox::Cancel);
        QTRY_COMPARE(QApplication::focusWidget(), cancel);
        QCOMPARE(KeyboardFocusRing::showsFocusOf(cancel), ringed);
        question->close();
        QTRY_VERIFY(!question);
    }
};

QTEST_MAIN(KeyboardFocusRingTest)
#include "KeyboardFocusRingTest.moc"
