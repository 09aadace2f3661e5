#pragma once

#include <QHash>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrl>

namespace pellor::test {

// A scripted page server on 127.0.0.1: each path answers with a fixed status
// and body, and every request is counted.
class PageServer {
public:
    PageServer()
    {
        m_server.route("/<arg>", [this](const QString& path, const QHttpServerRequest& request) {
            ++m_requests[path];
            m_lastUserAgent = request.value("User-Agent");
            m_lastAccept = request.value("Accept");
            const Page page = m_pages.value(path, Page{404, "<title>Missing</title>", {}});
            QHttpServerResponse response("text/html", page.body, QHttpServerResponder::StatusCode(page.status));
            if (!page.location.isEmpty())
                response.setHeader("Location", page.location);
            return response;
        });
        m_port = m_server.listen(QHostAddress::LocalHost);
    }

    void page(const QString& path, const QByteArray& body, int status = 200, const QByteArray& location = {})
    {
        m_pages.insert(path, Page{status, body, location});
    }

    QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path)); }
    int requests(const QString& path) const { return m_requests.value(path); }
    QByteArray lastUserAgent() const { return m_lastUserAgent; }
    QByteArray lastAccept() const { return m_lastAccept; }
    bool isListening() const { return m_port != 0; }

private:
    struct Page {
        int status = 200;
        QByteArray body;
        QByteArray location;
    };
    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, Page> m_pages;
    QHash<QString, int> m_requests;
    QByteArray m_lastUserAgent;
    QByteArray m_lastAccept;
};

} // namespace pellor::test
