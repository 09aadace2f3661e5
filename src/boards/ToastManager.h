#pragma once

#include "boards/ToastType.h"

#include <QObject>

#include <functional>
#include <optional>

namespace pellor {

// Holds the one toast of the application. A new toast replaces the one shown
// at once; each toast hides after its own full duration, so the pending hide
// of a replaced toast does nothing.
class ToastManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<pellor::Toast> toast READ toast NOTIFY toastChanged)
    Q_PROPERTY(bool isShowing READ isShowing NOTIFY isShowingChanged)

public:
    // Runs `due` once, `milliseconds` from now, on the main thread. Tests
    // inject a manual clock in place of the default timer.
    using HideScheduler = std::function<void(int milliseconds, std::function<void()> due)>;

    explicit ToastManager(QObject* parent = nullptr);
    ToastManager(HideScheduler scheduler, QObject* parent = nullptr);

    // The process-wide instance every caller posts to.
    static ToastManager& shared();

    const std::optional<Toast>& toast() const { return m_toast; }
    bool isShowing() const { return m_isShowing; }

    void show(const QString& message, ToastType type, double durationSeconds);
    void showSuccess(const QString& message, double durationSeconds);
    void showError(const QString& message, double durationSeconds);
    void showInfo(const QString& message, double durationSeconds);

    // Hides the toast; the record stays for the view to fade out.
    void dismiss();

signals:
    void toastChanged();
    void isShowingChanged();

private:
    HideScheduler m_scheduler;
    std::optional<Toast> m_toast;
    bool m_isShowing = false;
    quint64 m_generation = 0;  // which show the pending hides belong to
};

} // namespace pellor
