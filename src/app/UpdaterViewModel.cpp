/*
 * Fetches a small JSON document and compares its version with the running one. A check raises the
 * checking flag, awaits the download, lowers the flag and then emits the result, which also wakes
 * callers that arrived meanwhile. The download step passes a good reply to evaluateFeed, which
 * uses no object state. Network and format errors come back as failed results rather than
 * exceptions.
 */
#include "app/UpdaterViewModel.h"

#include "api/AppConfig.h"

#include "BuildConfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QVersionNumber>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

#include <memory>

namespace pellor {

namespace {

// "1.2.0" and the like; suffixes ("1.2.0-beta") are not releases we offer.
std::optional<QVersionNumber> parseVersion(const QString& text)
{
    qsizetype suffixIndex = -1;
    const QVersionNumber version = QVersionNumber::fromString(text.trimmed(), &suffixIndex);
    // suffixIndex is where the number ended, so it must equal the trimmed length: "1.2.0" ends at
    // 5 of 5 and passes, "1.2.0-beta" ends at 5 of 10 and is rejected.
    if (version.isNull() || suffixIndex != text.trimmed().size())
        return std::nullopt;
    return version;
}

} // namespace

UpdaterViewModel::Options UpdaterViewModel::standardOptions()
{
    Options options;
    options.feedUrl = QUrl(AppConfig::load().updateFeedUrl);
    options.currentVersion = QString::fromUtf8(build::version);
    return options;
}

UpdaterViewModel::UpdaterViewModel(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Redirects are followed, except from https down to http.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

UpdateCheckResult UpdaterViewModel::evaluateFeed(const QByteArray& document, const QString& currentVersion)
{
    const QJsonDocument json = QJsonDocument::fromJson(document);
    const QJsonObject feed = json.object();
    const QJsonValue versionValue = feed.value(QStringLiteral("version"));
    const QJsonValue urlValue = feed.value(QStringLiteral("url"));
    // A parse error gives a null document with an empty object, so broken JSON, a top-level array
    // and a missing or non-string field all end here.
    if (!json.isObject() || !versionValue.isString() || !urlValue.isString())
        return UpdateCheckResult::failed(tr("The update information could not be read."));

    const QString latestText = versionValue.toString().trimmed();
    const auto latest = parseVersion(latestText);
    if (!latest)
        return UpdateCheckResult::failed(tr("The update information could not be read."));
    const auto current = parseVersion(currentVersion);
    // Segments compare as numbers, so 1.9.0 is older than 1.10.0, and normalizing drops trailing
    // zeros, so 1.2 equals 1.2.0. If the current version cannot be parsed, the comparison is
    // skipped and the feed's version counts as newer.
    if (current && QVersionNumber::compare(latest->normalized(), current->normalized()) <= 0)
        return UpdateCheckResult::upToDate(latestText);

    // The page is checked only once the version is known to be newer, so a bad address does not
    // spoil an up-to-date answer.
    const QUrl page(urlValue.toString(), QUrl::StrictMode);
    if (!page.isValid() || (page.scheme() != u"https" && page.scheme() != u"http") || !UrlOpener::isAllowed(page))
        return UpdateCheckResult::failed(tr("The update information could not be read."));
    return UpdateCheckResult::available(latestText, page);
}

QCoro::Task<UpdateCheckResult> UpdaterViewModel::checkForUpdates()
{
    if (m_isChecking) {
        // Answer with the check already under way.
        const UpdateCheckResult running = co_await qCoro(this, &UpdaterViewModel::checkFinished);
        co_return running;
    }
    setChecking(true);
    // Turns null if the object is destroyed during the await; the result is then returned without
    // touching a member.
    QPointer<UpdaterViewModel> self(this);
    UpdateCheckResult result = co_await fetchFeed();
    if (!self)
        co_return result;
    // The flag drops before the signal because a slot may hold the emit for long, as a modal
    // dialog does, and a new check must be able to start meanwhile.
    setChecking(false);
    emit checkFinished(result);
    co_return result;
}

QCoro::Task<UpdateCheckResult> UpdaterViewModel::fetchFeed()
{
    const QUrl feedUrl = m_options.feedUrl;
    if (!feedUrl.isValid() || (feedUrl.scheme() != u"https" && feedUrl.scheme() != u"http"))
        co_return UpdateCheckResult::failed(tr("This build has no update address."));

    QNetworkRequest request(feedUrl);
    request.setTransferTimeout(static_cast<int>(m_options.timeout.count()));
    request.setRawHeader("Accept", "application/json");
    // deleteLater, because the coroutine may resume from within one of the reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(m_network.get(request),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    QNetworkReply* raw = reply.get();
    // A feed is a few lines; anything far larger is not ours.
    connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64) {
        if (received > maximumFeedBytes)
            raw->abort();
    });
    co_await raw;

    // A reply without an HTTP status converts to 0 and so fails the test for 200.
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (raw->error() != QNetworkReply::NoError || status != 200) {
        // abort leaves this error, so an oversized feed is reported as unreadable rather than as
        // an unreachable server.
        if (raw->error() == QNetworkReply::OperationCanceledError)
            co_return UpdateCheckResult::failed(tr("The update information could not be read."));
        co_return UpdateCheckResult::failed(tr("The update server could not be reached."));
    }
    co_return evaluateFeed(raw->read(maximumFeedBytes + 1), m_options.currentVersion);
}

bool UpdaterViewModel::openDownloadPage(const UpdateCheckResult& result) const
{
    if (result.kind != UpdateCheckResult::Kind::available)
        return false;
    return m_options.browser.open(result.downloadPage);
}

void UpdaterViewModel::setChecking(bool checking)
{
    if (m_isChecking == checking)
        return;
    m_isChecking = checking;
    emit isCheckingChanged();
}

} // namespace pellor
