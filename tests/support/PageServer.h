#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrl>

#include <memory>

namespace pellor::test {

// A scripted page server on 127.0.0.1: each path answers with a fixed status
// and body, and every request is counted. A held path answers only when
// released, as a slow page does.
class PageServer {
public:
    PageServer()
    {
        m_server.route("/<arg>", [this](const QString& path, const QHttpServerRequest& request,
                                         QHttpServerResponder&& responder) {
            ++m_requests[path];
            m_lastUserAgent = request.value("User-Agent");
            m_lastAccept = request.value("Accept");
            if (m_held.contains(path)) {
                m_waiting[path].push_back(std::make_shared<QHttpServerResponder>(std::move(responder)));
                return;
            }
            answer(path, std::move(responder));
        });
        m_port = m_server.listen(QHostAddress::LocalHost);
    }

    void page(const QString& path, const QByteArray& body, int status = 200, const QByteArray& location = {})
    {
        m_pages.insert(path, Page{status, body, location});
    }

    // Requests for `path` wait until it is released.
    void hold(const QString& path) { m_held.insert(path); }
    // Answers every request waiting for `path`, and those to come at once.
    void release(const QString& path)
    {
        m_held.remove(path);
        for (const auto& responder : m_waiting.take(path))
            answer(path, std::move(*responder));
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

    void answer(const QString& path, QHttpServerResponder&& responder) const
    {
        const Page page = m_pages.value(path, Page{404, "<title>Missing</title>", {}});
        QHttpServerResponse response("text/html", page.body, QHttpServerResponder::StatusCode(page.status));
        if (!page.location.isEmpty())
            response.setHeader("Location", page.location);
        response.write(std::move(responder));
    }

    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, Page> m_pages;
    QHash<QString, int> m_requests;
    QSet<QString> m_held;
    QHash<QString, QList<std::shared_ptr<QHttpServerResponder>>> m_waiting;
    QByteArray m_lastUserAgent;
    QByteArray m_lastAccept;
};

} // namespace pellor::test
