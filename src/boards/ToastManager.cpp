#include "boards/ToastManager.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace pellor {

namespace {

int toMilliseconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    const double milliseconds = std::round(seconds * 1000.0);
    return milliseconds >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                           : int(milliseconds);
}

// What a scheduler made by `neverEarly` works with.
struct EarlyTimer {
    ToastManager::HideScheduler timer;
    ToastManager::SteadyClock clock;
};

// Arms the timer for `milliseconds`; should it fire before `dueAt`, arms
// it again for what is left, rounded up to the next whole millisecond.
void armUntil(const std::shared_ptr<const EarlyTimer>& early, std::chrono::nanoseconds dueAt, int milliseconds,
              std::function<void()> due)
{
    early->timer(milliseconds, [early, dueAt, due = std::move(due)]() mutable {
        const std::chrono::nanoseconds left = dueAt - early->clock();
        if (left <= std::chrono::nanoseconds::zero()) {
            due();
            return;
        }
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        armUntil(early, dueAt, int(std::min<decltype(rest)>(rest, std::numeric_limits<int>::max())), std::move(due));
    });
}

} // namespace

double ToastManager::readingSeconds(const QString& message)
{
    // 220 words a minute, a usual pace for reading on a screen. Short
    // messages read well within the time their callers give, which also
    // covers noticing the bubble; only long ones outgrow it.
    constexpr double wordsPerMinute = 220;
    static const QRegularExpression gaps(QStringLiteral("\\s+"));
    return double(message.split(gaps, Qt::SkipEmptyParts).size()) * 60.0 / wordsPerMinute;
}

ToastManager::ToastManager(QObject* parent)
    : ToastManager(HideScheduler{}, parent)
{
}

ToastManager::ToastManager(HideScheduler scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(std::move(scheduler))
{
    if (!m_scheduler) {
        // A coarse timer, Qt's choice for two seconds and more, may fire up
        // to a twentieth of its time early: a precise one keeps to the
        // millisecond, and the steady clock catches what comes early still.
        const auto precise = [this](int milliseconds, std::function<void()> due) {
            // The context object drops the hide if the manager goes first.
            QTimer::singleShot(milliseconds, Qt::PreciseTimer, this, std::move(due));
        };
        m_scheduler = neverEarly(precise, [] { return std::chrono::steady_clock::now().time_since_epoch(); });
    }
}

ToastManager::HideScheduler ToastManager::neverEarly(HideScheduler timer, SteadyClock clock)
{
    auto early = std::make_shared<const EarlyTimer>(EarlyTimer{std::move(timer), std::move(clock)});
    return [early](int milliseconds, std::function<void()> due) {
        const std::chrono::nanoseconds dueAt = early->clock() + std::chrono::milliseconds(milliseconds);
        armUntil(early, dueAt, milliseconds, std::move(due));
    };
}

ToastManager& ToastManager::shared()
{
    static ToastManager* instance = new ToastManager;  // lives as long as the process
    return *instance;
}

void ToastManager::show(const QString& message, ToastType type, double durationSeconds)
{
    present(Toast{type, message, std::nullopt, {}});
    const quint64 generation = m_generation;
    QPointer<ToastManager> self(this);
    // The caller's time is the least; long words stay until they can be read.
    const double shownSeconds = std::max(durationSeconds, readingSeconds(message));
    m_scheduler(toMilliseconds(shownSeconds), [self, generation] {
        if (!self || self->m_generation != generation)
            return;
        if (self->m_standing)
            self->present(*self->m_standing);
        else
            self->dismiss();
    });
}

void ToastManager::showUntilDismissed(const QString& message, ToastType type, const QString& dismissTitle)
{
    QPointer<ToastManager> self(this);
    m_standing = Toast{type, message, dismissTitle, [self] {
                           if (self)
                               self->withdrawStanding();
                       }};
    present(*m_standing);
}

void ToastManager::present(Toast toast)
{
    m_toast = std::move(toast);
    // Any pending hide belongs to the toast replaced.
    ++m_generation;
    emit toastChanged();
    if (!m_isShowing) {
        m_isShowing = true;
        emit isShowingChanged();
    }
}

void ToastManager::withdrawStanding()
{
    m_standing.reset();
    // Only the standing toast itself carries the button that calls this.
    if (m_toast && m_toast->hasAction())
        dismiss();
}

void ToastManager::showSuccess(const QString& message, double durationSeconds)
{
    show(message, ToastType::Success, durationSeconds);
}

void ToastManager::showError(const QString& message, double durationSeconds)
{
    show(message, ToastType::Error, durationSeconds);
}

void ToastManager::showInfo(const QString& message, double durationSeconds)
{
    show(message, ToastType::Info, durationSeconds);
}

void ToastManager::dismiss()
{
    if (!m_isShowing)
        return;
    m_isShowing = false;
    emit isShowingChanged();
}

} // namespace pellor
