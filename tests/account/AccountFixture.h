#pragma once

#include "account/AuthState.h"
#include "api/NetworkService.h"
#include "boards/ToastManager.h"
#include "model/CurrentUserResponse.h"
#include "persistence/Analytics.h"
#include "persistence/AnalyticsClient.h"
#include "persistence/InMemoryTokenStore.h"
#include "support/FakeService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <memory>

namespace pellor::test {

// The sign-in world of one test: a scripted service, the client on it, an
// in-memory keychain, analytics that posts to the service, toasts collected
// as they come, and a browser that only records what it was asked to open.
struct AccountFixture {
    FakeService service;
    InMemoryTokenStore keychain;
    QStringList networkLog;
    std::unique_ptr<NetworkService> api;
    std::unique_ptr<Analytics> analytics;
    ToastManager toasts{[](int, std::function<void()>) {}};
    QStringList toastMessages;
    QList<QUrl> openedUrls;
    bool browserAccepts = true;
    QString m_baseUrl;

    explicit AccountFixture(const QString& baseUrl = QString())
    {
        m_baseUrl = baseUrl.isEmpty() ? service.baseUrl() : baseUrl;
        restartClient();
        analytics = std::make_unique<Analytics>(AnalyticsConfig{
            QStringLiteral("test-token"), QUrl(service.baseUrl() + QStringLiteral("/track")), std::chrono::hours(1), {}, {}});
        analytics->configure();
        QObject::connect(&toasts, &ToastManager::toastChanged, &toasts, [this] {
            if (toasts.toast())
                toastMessages.append(toasts.toast()->message);
        });
        service.script("POST", QStringLiteral("/track"), ScriptedResponse::empty(200));
    }

    // A client made now reads the tokens the keychain holds now, as at launch.
    void restartClient()
    {
        api = std::make_unique<NetworkService>(
            NetworkService::Options{m_baseUrl, std::chrono::seconds(5),
                                    [this](const QString& line) { networkLog.append(line); }},
            keychain);
    }

    void storeTokens(const QString& access, const QString& refresh)
    {
        keychain.save(access, TokenStore::accessTokenAccount());
        keychain.save(refresh, TokenStore::refreshTokenAccount());
        restartClient();
    }

    AuthState::Services services()
    {
        return AuthState::Services{api.get(), &keychain, analytics.get(), &toasts, UrlOpener([this](const QUrl& url) {
                                       openedUrls.append(url);
                                       return browserAccepts;
                                   })};
    }

    // Every event sent so far (after app_opened), with its properties.
    QList<QJsonObject> trackedEvents()
    {
        AnalyticsClient* client = analytics->client();
        if (client->queuedCount() > 0) {
            QSignalSpy flushed(client, &AnalyticsClient::flushFinished);
            client->flush();
            if (!flushed.wait(5000))
                qWarning("analytics flush did not finish");
        }
        QList<QJsonObject> events;
        for (const RecordedRequest& request : service.requestsTo(QStringLiteral("/track"))) {
            for (const QJsonValue event : request.json().object().value(QStringLiteral("events")).toArray()) {
                if (event.toObject().value(QStringLiteral("event")).toString() != QStringLiteral("app_opened"))
                    events.append(event.toObject());
            }
        }
        return events;
    }

    QStringList trackedEventNames()
    {
        QStringList names;
        for (const QJsonObject& event : trackedEvents())
            names.append(event.value(QStringLiteral("event")).toString());
        return names;
    }

    static CurrentUserResponse profile(const QString& email = QStringLiteral("ada@example.com"), const QString& plan = QStringLiteral("free"))
    {
        CurrentUserResponse answer;
        answer.user.id = QUuid::createUuid();
        answer.user.email = email;
        answer.user.displayName = QStringLiteral("Ada");
        answer.user.updatedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        answer.user.plan = plan;
        answer.entitlements = EntitlementPolicy{3, 5, 100, 10'000};
        answer.plans.insert(QStringLiteral("free"), EntitlementPolicy{3, 5, 100, 10'000});
        answer.plans.insert(QStringLiteral("pro"), EntitlementPolicy{50, 25, 5'000, 1'000'000});
        answer.boardEntitlementsStatus = EntitlementsStatus{3, 1, 2};
        answer.aiTokenEntitlementsStatus = EntitlementsStatus{10'000, 2'500, 7'500};
        return answer;
    }

    void scriptProfile(const CurrentUserResponse& answer, std::chrono::milliseconds delay = {})
    {
        service.script("GET", QStringLiteral("/api/users/me"), ScriptedResponse::json(200, answer.toJson()).after(delay));
    }

    void scriptLoginAddress()
    {
        service.script("GET", QStringLiteral("/auth/google/start"),
                       ScriptedResponse::json(200, QJsonObject{{QStringLiteral("loginUrl"), QStringLiteral("/login/google")}}));
    }

    void scriptTokens(const QString& access, const QString& refresh, std::chrono::milliseconds delay = {})
    {
        service.script("POST", QStringLiteral("/auth/login"), tokens(access, refresh).after(delay));
    }

    // The answer of a token exchange that hands out this pair.
    static ScriptedResponse tokens(const QString& access, const QString& refresh)
    {
        return ScriptedResponse::json(200, QJsonObject{{QStringLiteral("access_token"), access},
                                                       {QStringLiteral("refresh_token"), refresh}});
    }

    // How many answers from `path` the client has read, whatever their
    // status. A small answer reaches its caller in the same turn of the event
    // loop as it is read (one that sends a token refresh aside), so a test
    // that waits for the count waits for what the caller did with it.
    int answersFrom(const QString& path) const
    {
        const QRegularExpression answer(QStringLiteral("\u2190 \\d+ %1 \\(").arg(QRegularExpression::escape(path)));
        int count = 0;
        for (const QString& line : networkLog)
            count += line.contains(answer) ? 1 : 0;
        return count;
    }

    static ScriptedResponse serviceError(int status, const QString& code, const QString& message)
    {
        return ScriptedResponse::json(status, QJsonObject{{QStringLiteral("code"), code},
                                                          {QStringLiteral("message"), message},
                                                          {QStringLiteral("status"), status}});
    }
};

} // namespace pellor::test
