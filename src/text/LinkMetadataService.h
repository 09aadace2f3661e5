#pragma once

#include "text/LinkMetadata.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <qcorotask.h>

#include <optional>

class QThreadPool;

namespace pellor {

class HtmlPage;

// Fetches a web page once and makes a short description of it: its title, and
// for pages of the movie site a summary, a year and a rating. A page that
// cannot be fetched or has no title gets a title made from its address.
// Answers are kept for the life of the service.
class LinkMetadataService : public QObject {
    Q_OBJECT
public:
    // `movieSiteDomain`: a host containing it belongs to the movie site; empty
    // matches no host.
    explicit LinkMetadataService(const QString& movieSiteDomain, QObject* parent = nullptr);

    // The one instance the editor uses: made on first use, with the movie
    // site from the app's settings, and kept until the application object
    // goes (a later application gets a new one). Main thread only.
    static LinkMetadataService& shared();

    // Never fails; nothing only for an address without a host.
    QCoro::Task<std::optional<LinkMetadata>> metadata(QUrl url);

    std::optional<LinkMetadata> parseMetadata(const QString& html, const QUrl& url) const;
    std::optional<LinkMetadata> parseMoviePage(const QString& html, const QUrl& url) const;
    static std::optional<LinkMetadata> parseMoviePage(const HtmlPage& page, const QUrl& url);
    // The page parse itself, with the movie-site question already answered:
    // it touches no state of the service, so any thread may run it.
    static std::optional<LinkMetadata> parsePage(const QString& html, const QUrl& url, bool movieSite);
    bool isMovieSite(const QString& host) const;

    static QList<QJsonObject> structuredDataObjects(const QString& html);
    static QList<QJsonObject> structuredDataObjects(const HtmlPage& page);
    static std::optional<QString> metaContent(const QString& html, const QString& attribute, const QString& value);
    static QString cleanTitle(const QString& text);
    static std::optional<QString> cleanDescription(const QString& text);
    static QString decodeHTMLEntities(const QString& text);
    static std::optional<int> releaseYear(const QString& text);
    static std::optional<int> releaseYear(const QJsonObject& object);
    static QString decodeBody(QByteArray body, bool truncated);

    static constexpr qsizetype maxBodyBytes = 131072;
    static constexpr int timeoutMilliseconds = 8000;
    // A page that keeps the parser busy longer gets the address title.
    static constexpr int parseDeadlineMilliseconds = 1000;
    // The stack of the threads that parse pages: deep enough for the most
    // nested page the size limit lets through.
    static constexpr uint parseStackBytes = 64u * 1024 * 1024;

    void setParseDeadline(int milliseconds) { m_parseDeadlineMilliseconds = milliseconds; }

    // The threads that parse pages, shared by every service.
    static QThreadPool& parseThreads();

private:
    // The page parse on a parsing thread, or nothing once the deadline passed.
    QCoro::Task<std::optional<LinkMetadata>> parseOffThread(QString html, QUrl url, bool movieSite);
    LinkMetadata fallbackTitle(const QUrl& url) const;
    std::optional<LinkMetadata> fallbackMetadata(const QUrl& url);

    QString m_movieSiteDomain;
    QNetworkAccessManager m_network;
    QHash<QUrl, LinkMetadata> m_cache;
    int m_parseDeadlineMilliseconds = parseDeadlineMilliseconds;
};

} // namespace pellor
