#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>

class QNetworkAccessManager;

namespace pellor {

// Loads avatar pictures from the web, once per address, and keeps them for
// the life of the process. Only http and https addresses are fetched.
class AvatarLoader : public QObject {
    Q_OBJECT

public:
    explicit AvatarLoader(QObject* parent = nullptr);
    static AvatarLoader& shared();

    // The picture when it has been loaded; otherwise starts loading it (once)
    // and answers nothing. `finished` tells when it is done either way.
    std::optional<QImage> request(const QUrl& url);
    bool hasFailed(const QUrl& url) const { return m_failed.contains(url); }

    // An avatar address the views may try: a valid, absolute address.
    static bool isUsableAddress(const std::optional<QString>& address);

    static constexpr qint64 maximumBytes = 4 * 1024 * 1024;
    static constexpr int timeoutMs = 15000;

signals:
    void finished(const QUrl& url);

private:
    QNetworkAccessManager* m_network;
    QHash<QUrl, QImage> m_images;
    QSet<QUrl> m_loading;
    QSet<QUrl> m_failed;
};

} // namespace pellor
