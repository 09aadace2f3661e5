/*
 * Fetches pictures by address and remembers how each attempt ended. An address goes from unknown
 * to loading and then to loaded or failed, and `request` looks at all three records before it
 * starts a download, so one loader fetches an address at most once. A caller that gets nothing
 * waits for `finished` and asks again.
 */
#include "account/AvatarLoader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace pellor {

AvatarLoader::AvatarLoader(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

AvatarLoader& AvatarLoader::shared()
{
    static AvatarLoader* instance = new AvatarLoader;
    return *instance;
}

bool AvatarLoader::isUsableAddress(const std::optional<QString>& address)
{
    if (!address || address->trimmed().isEmpty())
        return false;
    const QUrl url(*address, QUrl::StrictMode);
    return url.isValid() && !url.isRelative();
}

std::optional<QImage> AvatarLoader::request(const QUrl& url)
{
    if (const auto found = m_images.constFind(url); found != m_images.constEnd())
        return *found;
    if (m_failed.contains(url) || m_loading.contains(url))
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && scheme != u"http") {
        // Another scheme counts as failed at once, without a download and without `finished`.
        m_failed.insert(url);
        return std::nullopt;
    }

    m_loading.insert(url);
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    // A picture larger than any avatar needs is not worth holding.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborting makes the reply finish with an error, so an oversized picture lands in
        // `m_failed` through the handler below.
        if (received > maximumBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        m_loading.remove(url);
        QImage image;
        if (reply->error() == QNetworkReply::NoError)
            image.loadFromData(reply->readAll());
        // A network error and undecodable data both leave the image null, and neither is tried
        // again.
        if (image.isNull())
            m_failed.insert(url);
        else
            m_images.insert(url, image);
        emit finished(url);
    });
    return std::nullopt;
}

} // namespace pellor
