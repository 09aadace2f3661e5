/*
 * Holds the feedback draft and sends it through a function given at construction, so the sending
 * can be replaced. submit() checks the draft, marks itself busy, awaits the sender and reports the
 * outcome in a toast. Only then does it touch the model again, which may be gone by that time.
 */
#include "feed/FeedbackViewModel.h"

#include "api/ApiError.h"
#include "api/FeedbackRepository.h"
#include "boards/LocalizedErrorText.h"
#include "boards/ToastManager.h"
#include "model/Graphemes.h"

#include <QPointer>

namespace pellor {

FeedbackViewModel::FeedbackViewModel(Sender send, ToastManager& toasts, QObject* parent)
    : QObject(parent)
    , m_send(std::move(send))
    , m_toasts(&toasts)
{
}

FeedbackViewModel::FeedbackViewModel(NetworkService& client, ToastManager& toasts, QObject* parent)
    : FeedbackViewModel([repository = FeedbackRepository(client)](QString text) { return repository.submit(std::move(text)); },
                        toasts, parent)
{
}

void FeedbackViewModel::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}

void FeedbackViewModel::setSubmitting(bool submitting)
{
    if (m_isSubmitting == submitting)
        return;
    m_isSubmitting = submitting;
    emit isSubmittingChanged();
}

QCoro::Task<bool> FeedbackViewModel::submit()
{
    if (m_isSubmitting)
        co_return false;
    const QString trimmed = trimmedText(m_text);
    if (trimmed.isEmpty())
        co_return false;
    // The untrimmed text counts too: 199 letters and two trailing spaces make 201 and are refused.
    if (graphemeCount(m_text) > maxCharacters || graphemeCount(trimmed) > maxCharacters)
        co_return false;

    QPointer<FeedbackViewModel> self(this);
    // Copied to a local because the toast is shown before the check that the model still exists.
    ToastManager* toasts = m_toasts;
    // Set before the first suspension, so a second call made during the wait returns false at the
    // top.
    setSubmitting(true);
    std::optional<QString> failure;
    try {
        co_await m_send(trimmed);
    } catch (...) {
        failure = localizedErrorDescription(std::current_exception());
    }
    // Both outcomes hide after the same short time; the timed show keeps a
    // newer toast from being cut short by this one's hide.
    if (failure)
        toasts->show(QStringLiteral("Failed to send feedback: ") + *failure, ToastType::Error, toastSeconds);
    else
        toasts->show(QStringLiteral("Thanks for the feedback! We'll reach out via email."), ToastType::Success,
                     toastSeconds);
    // The caller still learns the true outcome when the model has gone.
    if (!self)
        co_return !failure;
    if (!failure)
        setText(QString());
    setSubmitting(false);
    co_return !failure;
}

} // namespace pellor
