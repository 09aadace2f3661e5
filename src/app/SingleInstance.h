#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace pellor {

// Keeps Pellor to one running process per user. The browser starts a second
// `pellor` with the sign-in callback URL as its argument; that process hands
// the URL to the running one over a local socket and exits.
//
// The socket and its lock live in a directory only the user can open. A
// socket's path has room for 107 bytes; in a directory deeper than that (a
// long runtime or temporary folder) the socket is reached through this
// process's own handle on the directory, a path of a few bytes. A
// message is one line of at most `maxMessageBytes` bytes: a "pellor:" URL, or
// nothing at all to ask the running instance to come to the front. The
// running instance answers "OK" to a message it took and drops anything else
// without an answer. URLs carry one-time tokens, so nothing here logs them.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,   // this process is the running instance
        Forwarded, // the running instance took the message; exit now
        Failed,    // another instance holds the lock but did not answer
        Refused,   // the URL cannot be a message (too long, or a line break); exit now
    };

    static constexpr qsizetype maxMessageBytes = 4096;
    static constexpr int clientTimeoutMs = 2000;

    // `directory` is where the socket and lock live; it is created private
    // (0700) when missing and refused when anybody else could open it.
    explicit SingleInstance(QString directory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The per-user directory: under the runtime directory, else under the
    // temporary directory with a name of its own. Empty when neither can be
    // made private.
    static QString defaultDirectory();

    // The one command-line input the app reads: the first argument that is a
    // "pellor:" URL.
    static std::optional<QString> callbackArgument(const QStringList& arguments);

    // Becomes the running instance (the URL, when given, is then delivered to
    // this process's own `urlReceived` once the event loop runs), or forwards
    // the URL (or an activation request when empty) to the running one. A URL
    // that could never be a message is refused before either.
    Role start(const QString& url);

    // Whether `url` fits in one message.
    static bool isForwardable(const QString& url);
    // What the second process says when it refuses a URL.
    static QString refusalMessage();

    QString socketPath() const;
    bool isListening() const;

signals:
    void urlReceived(const QString& url);
    void activationRequested();

private:
    enum class Lock { Acquired, HeldElsewhere, Unavailable };
    // Takes a handle on the directory where the socket's own path would not fit.
    bool holdDirectoryIfTooDeep();
    Lock acquireLock();
    bool listen();
    bool forward(const QString& url) const;
    void acceptConnections();
    void readMessage(QLocalSocket* socket);
    void drop(QLocalSocket* socket);

    QString m_directory;
    int m_directoryFd = -1; // held only where the directory is too deep for a socket's path
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
    QHash<QLocalSocket*, QByteArray> m_buffers;
};

// Creates `path` as a directory only the current user can open, or checks
// that an existing one is exactly that (a real directory, not a link, owned by
// the user, no rights for group or others).
bool ensurePrivateDirectory(const QString& path);

} // namespace pellor
