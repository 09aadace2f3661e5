/*
 * Drives the feedback form's model with fake send callbacks and checks what is sent, what is
 * refused and what the user is told. Each test builds a ToastManager, hands it with a send
 * coroutine to the model, sets the text and awaits submit(), whose result tells whether the
 * message went out. The toast manager must outlive the model, so it is declared first. Timers are
 * replaced by callbacks that never run their argument, so a toast stays up to be inspected.
 */
#include "api/ApiError.h"
#include "boards/ToastManager.h"
#include "feed/FeedbackViewModel.h"

#include <QTest>

#include <qcoro/qcorosignal.h>

using namespace pellor;

// QTest stores data columns as QVariant, which needs the enum known as a metatype.
Q_DECLARE_METATYPE(pellor::ToastType)

namespace {

// Holds a send in flight: the send coroutine awaits opened() and resumes when the test emits it.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

struct Scheduled {
    int milliseconds;
};

} // namespace

class FeedbackViewModelTest : public QObject {
    Q_OBJECT

private slots:
    void gating_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("received");
        QTest::newRow("blank") << QStringLiteral("  \n\t ") << false << QString();
        QTest::newRow("trimmed before sending") << QStringLiteral("  Love it \n") << true << QStringLiteral("Love it");
        // The limit is inclusive, so 200 characters still go out.
        QTest::newRow("exactly 200") << QString(200, u'a') << true << QString(200, u'a');
        // Length is checked before trimming: 200 letters and a space make 201 and are refused,
        // although the trimmed text would fit.
        QTest::newRow("201 typed, 200 trimmed") << QString(200, u'a') + u' ' << false << QString();
        // The emoji is eight UTF-16 units, so this text has a size() of 207. It passes because the
        // limit counts user-perceived characters: 199 + 1 = 200.
        QTest::newRow("family emoji counts once") << QString(199, u'a') + QStringLiteral("👨‍👩‍👧") << true
                                                  << QString(199, u'a') + QStringLiteral("👨‍👩‍👧");
    }

    void gating()
    {
        QFETCH(QString, text);
        QFETCH(bool, sent);
        QFETCH(QString, received);
        QStringList sentTexts;
        ToastManager toasts([](int, std::function<void()>) {});
        FeedbackViewModel model(
            [&sentTexts](QString message) -> QCoro::Task<> {
                sentTexts.append(message);
                co_return;
            },
            toasts);
        model.setText(text);
        QCOMPARE(QCoro::waitFor(model.submit()), sent);
        QCOMPARE(sentTexts, sent ? QStringList{received} : QStringList{});
        QCOMPARE(toasts.toast().has_value(), sent);
        // A refused submit leaves the field exactly as typed, untrimmed; a successful one empties
        // it.
        QCOMPARE(model.text(), sent ? QString() : text);
    }

    void aSecondSubmitWhileSendingIsIgnored()
    {
        Gate gate;
        int sends = 0;
        ToastManager toasts([](int, std::function<void()>) {});
        FeedbackViewModel model(
            [&](QString) -> QCoro::Task<> {
                ++sends;
                co_await qCoro(&gate, &Gate::opened);
            },
            toasts);
        model.setText(QStringLiteral("Hello"));
        // The task runs at once up to the gate, so the model is already submitting when the call
        // returns. Awaiting it here would hang, as the gate opens only further down.
        auto first = model.submit();
        QVERIFY(model.isSubmitting());
        // The refused call finishes without the gate; had it started a second send, this wait
        // would block.
        QCOMPARE(QCoro::waitFor(model.submit()), false);
        emit gate.opened();
        QCOMPARE(QCoro::waitFor(std::move(first)), true);
        QCOMPARE(sends, 1);
        QVERIFY(!model.isSubmitting());
    }

    void outcomesShowTimedToasts_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<ToastType>("type");
        QTest::addColumn<QString>("messageStart");
        QTest::addColumn<int>("shownMilliseconds");
        QTest::newRow("success") << false << ToastType::Success
                                 << QStringLiteral("Thanks for the feedback! We'll reach out via email.") << 2500;
        // Eleven words take longer than the 2.5 s given to read: 3 s.
        QTest::newRow("failure") << true << ToastType::Error << QStringLiteral("Failed to send feedback: ") << 3000;
    }

    void outcomesShowTimedToasts()
    {
        QFETCH(bool, fails);
        QFETCH(ToastType, type);
        QFETCH(QString, messageStart);
        QFETCH(int, shownMilliseconds);
        QList<int> hides;
        // Records each requested display time instead of starting a timer, so the duration can be
        // compared without waiting.
        ToastManager toasts([&hides](int milliseconds, std::function<void()>) { hides.append(milliseconds); });
        FeedbackViewModel model(
            [fails](QString) -> QCoro::Task<> {
                if (fails)
                    throw ApiError::make(500, QStringLiteral("BOOM"), QStringLiteral("Boom"), QString());
                co_return;
            },
            toasts);
        model.setText(QStringLiteral("Hello"));
        QCOMPARE(QCoro::waitFor(model.submit()), !fails);
        QVERIFY(toasts.toast().has_value());
        QCOMPARE(toasts.toast()->type, type);
        // Only the start is compared, since a failure adds further text after the prefix.
        QVERIFY(toasts.toast()->message.startsWith(messageStart));
        QCOMPARE(hides, QList<int>{shownMilliseconds});
        // A failed send keeps the text for another try.
        QCOMPARE(model.text(), fails ? QStringLiteral("Hello") : QString());
    }
};

QTEST_GUILESS_MAIN(FeedbackViewModelTest)
#include "FeedbackViewModelTest.moc"
