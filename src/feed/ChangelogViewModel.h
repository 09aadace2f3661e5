#pragma once

#include "feed/ChangelogEntry.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace pellor {

// Fetches the published changelog and holds its versions, newest first.
// The document is public: it is fetched with a plain request of our own,
// never through the service client, so no sign-in token goes with it.
class ChangelogViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<pellor::ChangelogEntry> entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    explicit ChangelogViewModel(QUrl changelogUrl, QObject* parent = nullptr);
    // The configured address.
    ChangelogViewModel();

    const QList<ChangelogEntry>& entries() const { return m_entries; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const QUrl& changelogUrl() const { return m_changelogUrl; }

    // Never throws: the outcome shows in entries, isLoading and errorMessage.
    QCoro::Task<> load();

    // https, or http to this machine (a local test server).
    static bool isAllowedAddress(const QUrl& url);

    // A changelog is a few kilobytes; anything far larger is not one.
    static constexpr qint64 maximumBytes = 1024 * 1024;
    static constexpr std::chrono::seconds timeout{30};

signals:
    void entriesChanged();
    void isLoadingChanged();
    void errorMessageChanged();

private:
    // The body, or the failure's description.
    QCoro::Task<std::pair<QByteArray, std::optional<QString>>> fetch();
    void setLoading(bool loading);
    void setErrorMessage(std::optional<QString> message);

    QUrl m_changelogUrl;
    QNetworkAccessManager m_network;
    QList<ChangelogEntry> m_entries;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
};

} // namespace pellor
