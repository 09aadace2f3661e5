#pragma once

#include "boards/ToastType.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace pellor {

// Holds the one toast of the application. A new toast replaces the one shown
// at once; each toast hides after its own full duration, so the pending hide
// of a replaced toast does nothing. The duration a caller gives is the least:
// a message too long to read in it stays until it can be read. A standing
// toast has no duration: it stays until the user dismisses it with its
// button, and a toast shown meanwhile gives way to it again once its own
// time is up.
class ToastManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<pellor::Toast> toast READ toast NOTIFY toastChanged)
    Q_PROPERTY(bool isShowing READ isShowing NOTIFY isShowingChanged)

public:
    // Runs `due` once, `milliseconds` from now, on the main thread. Tests
    // inject a manual clock in place of the default timer.
    using HideScheduler = std::function<void(int milliseconds, std::function<void()> due)>;
    // The time since some fixed moment, never going back.
    using SteadyClock = std::function<std::chrono::nanoseconds()>;

    explicit ToastManager(QObject* parent = nullptr);
    ToastManager(HideScheduler scheduler, QObject* parent = nullptr);

    // The process-wide instance every caller posts to.
    static ToastManager& shared();

    // A scheduler over `timer`, which may run what it is given a little
    // early, as Qt's timers may: a run that comes before its time, as
    // `clock` measures it, is put off for the rest of that time. So a toast
    // never leaves before it could be read. The default scheduler is one
    // over a precise Qt timer.
    static HideScheduler neverEarly(HideScheduler timer, SteadyClock clock);

    const std::optional<Toast>& toast() const { return m_toast; }
    bool isShowing() const { return m_isShowing; }

    void show(const QString& message, ToastType type, double durationSeconds);
    // How long `message` takes to read, in seconds.
    static double readingSeconds(const QString& message);
    void showSuccess(const QString& message, double durationSeconds);
    void showError(const QString& message, double durationSeconds);
    void showInfo(const QString& message, double durationSeconds);
    // Shows `message` as the standing toast, replacing any shown or standing;
    // its button, `dismissTitle`, takes it away.
    void showUntilDismissed(const QString& message, ToastType type, const QString& dismissTitle);
    bool hasStandingToast() const { return m_standing.has_value(); }

    // Hides the toast; the record stays for the view to fade out. A
    // standing toast stays standing, to come back after the next toast.
    void dismiss();

signals:
    void toastChanged();
    void isShowingChanged();

private:
    void present(Toast toast);
    void withdrawStanding();

    HideScheduler m_scheduler;
    std::optional<Toast> m_toast;
    std::optional<Toast> m_standing;
    bool m_isShowing = false;
    quint64 m_generation = 0;  // which show the pending hides belong to
};

} // namespace pellor
