#pragma once

#include "FakeService.h"

#include "model/BoardRole.h"
#include "model/RemoteItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace pellor::test {

// A service that keeps state, for tests that need the service to behave like
// one rather than answer from a script: users known by their access token,
// boards with members, and items with revisions. Each board counts its
// changes: every item change takes the board's next revision, and a deleted
// item stays behind as a tombstone with the revision of its deletion, so a
// sync can answer with everything new, changed and deleted since any
// checkpoint. Several clients may talk to it at once.
//
// It is strict about revisions, as the service is: a change based on an
// older revision of an item than the service holds (a PATCH naming it, or an
// item uploaded by a sync) is a conflict and is not applied. A PATCH gets
// 409; a sync lists the item among its conflicts and sends the service's own
// copy back whatever the checkpoint.
//
// It answers the board, item, membership and sync calls. A request without a
// known token gets 401; a board call by someone who is not a member gets 403
// with the code "BOARD_ACCESS_DENIED". One-off failures can be queued, and a
// hook runs when a sync arrives, before it is answered.
class StatefulFakeService : public QObject {
    Q_OBJECT
public:
    struct Member {
        QUuid userId;
        BoardRole role = BoardRole::editor();
    };

    explicit StatefulFakeService(QObject* parent = nullptr);
    ~StatefulFakeService() override;

    QString baseUrl() const { return m_http.baseUrl(); }
    // The scripted layer underneath: its scripts answer before the state does.
    FakeService& http() { return m_http; }

    // ---- Users and boards --------------------------------------------------

    // A user who signs requests with `accessToken`; gives the user's id.
    QUuid addUser(const QString& email, const QString& accessToken);
    // A board owned by `owner`; gives its id.
    QUuid addBoard(const QString& name, const QUuid& owner, std::optional<QUuid> id = std::nullopt);
    void addMember(const QUuid& boardId, const QUuid& userId, BoardRole role = BoardRole::editor());
    // A one-time code that lets any known user join the board.
    QString createInvitation(const QUuid& boardId);
    // The user loses access: every later call about the board is refused.
    void removeMember(const QUuid& boardId, const QUuid& userId);
    void renameBoard(const QUuid& boardId, const QString& name);
    // Deleted by its owner on another computer: gone with its items.
    void removeBoard(const QUuid& boardId);
    void setBoardActive(const QUuid& boardId, bool active);
    bool hasBoard(const QUuid& boardId) const { return m_boards.contains(boardId); }
    bool hasMember(const QUuid& boardId, const QUuid& userId) const
    {
        return m_boards.contains(boardId) && isMember(m_boards[boardId], userId);
    }
    std::optional<QString> boardName(const QUuid& boardId) const;
    std::optional<QString> boardInfo(const QUuid& boardId) const;
    std::optional<bool> boardActive(const QUuid& boardId) const;
    // The board's latest revision: what a sync answers as its checkpoint.
    qint64 revision(const QUuid& boardId) const;

    // ---- Items, as another member would change them ------------------------

    // Inserts or replaces the item; it takes the board's next revision, which
    // is returned.
    qint64 putItem(const QUuid& boardId, RemoteItem item);
    qint64 deleteItem(const QUuid& boardId, const QUuid& itemId);
    // The board's items that are not deleted, oldest revision first.
    QList<RemoteItem> items(const QUuid& boardId) const;
    std::optional<RemoteItem> item(const QUuid& boardId, const QUuid& itemId) const;

    // ---- Failures and hooks --------------------------------------------------

    // The next request with this method and path gets `response` instead of
    // its answer, once (queued in order).
    void failNext(const QByteArray& method, const QString& path, const ScriptedResponse& response);
    // The service's refusal of a board, as it sends it.
    static ScriptedResponse accessDenied(const QString& path = QString());
    // The next request with this method and path is applied as usual, but its
    // answer is lost: a gateway answers in its place with a page the client
    // cannot read, so the client cannot know the request was applied. (A
    // dropped connection would do, but the client resends a request whose
    // connection dropped before any answer.)
    void loseNextAnswer(const QByteArray& method, const QString& path);
    // The next request with this method and path is not applied, and its
    // answer is lost the same way.
    void stallNext(const QByteArray& method, const QString& path);
    // The next request with this method and path is applied, and then the
    // service goes down: the request's connection drops before any answer,
    // and nobody can connect until `setUnreachable(false)`.
    void goDownAfterNext(const QByteArray& method, const QString& path);
    // The next request with this method and path is applied, and its answer
    // waits until `releaseHeldAnswers`, while the client's other calls go on.
    void holdNextAnswer(const QByteArray& method, const QString& path);
    // The next request with this method and path waits, unapplied, until
    // `releaseHeldAnswers`; then it is applied, after whatever other
    // requests reached the service meanwhile, and answered.
    void holdNextRequest(const QByteArray& method, const QString& path);
    // Sends the answers held back; a hold no request met yet is dropped.
    void releaseHeldAnswers();

    // Faults of whatever a client sends next or from now on, told apart by
    // the client's access token: a request that fails ("SERVER_ERROR", not
    // applied), one that is not applied and whose answer is lost, one
    // applied whose answer is lost, and one applied whose answer comes only
    // after the client has given up waiting: its connection stays open,
    // unanswered, until the client's time-out ends it (see
    // `setLateAnswerHandler`).
    enum class Fault { refused, dropped, answerLost, answerLate };
    void faultNextRequest(const QString& accessToken, Fault fault);
    // Runs from the event loop once a request whose answer is late has been
    // applied: where the clients' time-outs are the test's, the time to end it.
    void setLateAnswerHandler(std::function<void(const QString& accessToken, const RecordedRequest& request)> handler)
    {
        m_lateAnswerHandler = std::move(handler);
    }
    // Drops every queued fault of every client.
    void clearFaults() { m_tokenFaults.clear(); }
    // An offline client reaches nothing: every request drops unapplied.
    void setOffline(const QString& accessToken, bool offline);
    // While unreachable nobody can connect: every client knows its request
    // never reached the server. Reachable again, it drops a pending
    // `goDownAfterNext`.
    void setUnreachable(bool unreachable);
    // During an outage every request is answered 503 and nothing is applied.
    void setOutage(bool outage) { m_outage = outage; }
    // How many requests were applied and then lost their answer, so far.
    int lostAnswers() const { return m_lostAnswerCount; }

    // Runs when a sync of a board arrives, before its changes are applied.
    void setSyncHook(std::function<void(const QUuid& boardId)> hook) { m_syncHook = std::move(hook); }

    int syncCount(const QUuid& boardId) const;

private:
    struct StoredItem {
        RemoteItem item;
        qint64 createdRevision = 0;
        std::optional<qint64> deletedRevision;
    };
    struct StoredBoard {
        QUuid id;
        QString name;
        QString createdAt;
        QString updatedAt;
        QUuid createdBy;
        std::optional<QString> info;
        bool active = true;
        qint64 revision = 0;
        QList<Member> members;
        QHash<QUuid, StoredItem> items;
        QList<QUuid> itemOrder; // insertion order, so answers are stable
    };
    struct User {
        QUuid id;
        QString email;
    };

    ScriptedResponse answer(const RecordedRequest& request);
    ScriptedResponse answerApplied(const RecordedRequest& request);
    ScriptedResponse answerBoards(const RecordedRequest& request, const User& user);
    ScriptedResponse answerBoard(const RecordedRequest& request, const User& user, StoredBoard& board,
                                 const QStringList& rest);
    ScriptedResponse answerSync(const RecordedRequest& request, StoredBoard& board);
    static ScriptedResponse conflict(const QString& path);
    static ScriptedResponse unreadable();
    ScriptedResponse answerItem(const RecordedRequest& request, const User& user, StoredBoard& board,
                                const QUuid& itemId);

    qint64 storeItem(StoredBoard& board, RemoteItem item);
    qint64 tombstone(StoredBoard& board, const QUuid& itemId);
    QJsonObject boardJson(const StoredBoard& board) const;
    QJsonObject detailsJson(const StoredBoard& board) const;
    QJsonObject memberJson(const StoredBoard& board, const Member& member) const;
    bool isMember(const StoredBoard& board, const QUuid& userId) const;
    static ScriptedResponse error(int status, const QString& code, const QString& message, const QString& path);

    FakeService m_http;
    QHash<QString, User> m_usersByToken;
    QHash<QUuid, QString> m_emails;
    QHash<QUuid, StoredBoard> m_boards;
    QList<QUuid> m_boardOrder;
    QHash<QString, QList<ScriptedResponse>> m_failures;
    QHash<QString, QUuid> m_invitations;
    QHash<QUuid, int> m_syncCounts;
    std::function<void(const QUuid&)> m_syncHook;
    QHash<QString, int> m_lostAnswers;
    QHash<QString, int> m_downAfter;
    QHash<QString, int> m_heldAnswers;
    QHash<QString, int> m_heldRequests;
    QHash<QString, QList<Fault>> m_tokenFaults;
    QSet<QString> m_offline;
    bool m_outage = false;
    int m_lostAnswerCount = 0;
    std::function<void(const QString&, const RecordedRequest&)> m_lateAnswerHandler;
};

} // namespace pellor::test
