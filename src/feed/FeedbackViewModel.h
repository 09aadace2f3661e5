#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace pellor {

class NetworkService;
class ToastManager;

// The feedback message being written and its sending. A message must have
// text and at most 200 characters as the user sees them; only one is sent
// at a time, and a failed send keeps the text.
class FeedbackViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)

public:
    using Sender = std::function<QCoro::Task<>(QString text)>;

    FeedbackViewModel(Sender send, ToastManager& toasts, QObject* parent = nullptr);
    // Sends through the service's feedback endpoint.
    FeedbackViewModel(NetworkService& client, ToastManager& toasts, QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    bool isSubmitting() const { return m_isSubmitting; }
    void setSubmitting(bool submitting);

    // True when the service took the message; false when nothing was sent or
    // the sending failed (a toast then says why).
    QCoro::Task<bool> submit();

    static constexpr int maxCharacters = 200;
    static constexpr double toastSeconds = 2.5;

signals:
    void textChanged();
    void isSubmittingChanged();

private:
    Sender m_send;
    ToastManager* m_toasts;
    QString m_text;
    bool m_isSubmitting = false;
};

} // namespace pellor
