/*
 * Downloads the changelog over its own network manager and publishes the outcome as entries, a
 * loading flag and an error text. One load() raises the flag, awaits fetch() and decodes only if
 * that gave a body instead of a failure. Entries already held survive a failed download or decode,
 * so a view can have both entries and an error to show.
 */
#include "feed/ChangelogViewModel.h"

#include "api/AppConfig.h"
#include "feed/ChangelogDocument.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

namespace pellor {

ChangelogViewModel::ChangelogViewModel(QUrl changelogUrl, QObject* parent)
    : QObject(parent)
    , m_changelogUrl(std::move(changelogUrl))
{
}

ChangelogViewModel::ChangelogViewModel()
    : ChangelogViewModel(QUrl(AppConfig::load().changelogUrl))
{
}

bool ChangelogViewModel::isAllowedAddress(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

QCoro::Task<> ChangelogViewModel::load()
{
    QPointer<ChangelogViewModel> self(this);
    setLoading(true);
    auto [body, failure] = co_await fetch();
    // The model may be destroyed while the fetch is suspended, so no member may be touched before
    // this check.
    if (!self)
        co_return;
    if (failure) {
        setErrorMessage(failure);
        setLoading(false);
        co_return;
    }
    try {
        ChangelogDocument document = ChangelogDocument::decode(body);
        // Reached only when decoding did not throw, which is what keeps the earlier entries on a
        // bad document.
        m_entries = std::move(document.entries);
        emit entriesChanged();
        setErrorMessage(std::nullopt);
    } catch (const std::exception& error) {
        setErrorMessage(QStringLiteral("The changelog couldn't be read: %1").arg(QString::fromUtf8(error.what())));
    }
    setLoading(false);
}

QCoro::Task<std::pair<QByteArray, std::optional<QString>>> ChangelogViewModel::fetch()
{
    using Result = std::pair<QByteArray, std::optional<QString>>;
    if (!isAllowedAddress(m_changelogUrl))
        co_return Result{{}, QStringLiteral("The changelog address is not a secure web address.")};

    QNetworkRequest request(m_changelogUrl);
    request.setTransferTimeout(int(std::chrono::milliseconds(timeout).count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network.get(request);
    bool tooLarge = false;
    // The flag lives in the coroutine's frame, which outlasts the wait. Exactly 1048576 bytes
    // pass; one more aborts the reply, which finishes it and resumes the wait below.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64) {
        if (received > maximumBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    co_await reply;
    reply->deleteLater();
    // Tested before the reply's error, since the abort sets an error too and its text would hide
    // the real reason.
    if (tooLarge)
        co_return Result{{}, QStringLiteral("The changelog is larger than expected.")};
    if (reply->error() != QNetworkReply::NoError)
        co_return Result{{}, reply->errorString()};
    co_return Result{reply->readAll(), std::nullopt};
}

void ChangelogViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void ChangelogViewModel::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
}

} // namespace pellor
