#pragma once

#include "app/UpdateCheckResult.h"
#include "ui/UrlOpener.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace pellor {

// "Check for Updates…": asks the version feed for the latest release and,
// when it is newer than this build, offers its download page in the browser.
// It never downloads or runs anything itself, and it only talks to the feed
// when the user asks.
//
// The feed is a small JSON document: {"version": "1.2.0", "url": "https://…"}.
class UpdaterViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)

public:
    struct Options {
        QUrl feedUrl;
        QString currentVersion;
        UrlOpener browser;
        std::chrono::milliseconds timeout = std::chrono::seconds(15);
    };

    // The feed from the app's configuration, this build's version, the desktop's browser.
    static Options standardOptions();

    explicit UpdaterViewModel(Options options, QObject* parent = nullptr);

    bool isChecking() const { return m_isChecking; }
    const Options& options() const { return m_options; }

    // The user-initiated check. One at a time: a call while a check runs
    // answers when that check does. Never throws; also reported through `checkFinished`.
    QCoro::Task<UpdateCheckResult> checkForUpdates();

    // Hands the download page of an available update to the browser; false
    // when it is not an address the browser may open.
    bool openDownloadPage(const UpdateCheckResult& result) const;

    // Reads a feed document against this build's version.
    static UpdateCheckResult evaluateFeed(const QByteArray& document, const QString& currentVersion);

    static constexpr qint64 maximumFeedBytes = 64 * 1024;

signals:
    void isCheckingChanged();
    void checkFinished(const pellor::UpdateCheckResult& result);

private:
    QCoro::Task<UpdateCheckResult> fetchFeed();
    void setChecking(bool checking);

    Options m_options;
    QNetworkAccessManager m_network;
    bool m_isChecking = false;
};

} // namespace pellor
