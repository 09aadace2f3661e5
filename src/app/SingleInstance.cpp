/*
 * Decides through a file lock whether this process is the running instance, and passes messages
 * between processes over a local socket. start() checks the URL, makes the directory private and
 * tries the lock: the holder listens, while a process that finds it held sends its URL with
 * forward() and waits for the answer. On the listening side acceptConnections() gives each
 * accepted client an entry in m_buffers, readMessage() fills it up to the line end, and drop()
 * ends the connection without an answer. An entry in m_buffers means that its client is still
 * undecided.
 */
#include "app/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pellor {

namespace {

const QString socketName = QStringLiteral("instance.sock");
const QString lockName = QStringLiteral("instance.lock");
const QByteArray acknowledgement = QByteArrayLiteral("OK\n");
constexpr int connectAttemptMs = 250;
constexpr int connectPatienceMs = 5000; // the running instance may still be starting up
constexpr qsizetype socketPathRoom = sizeof(sockaddr_un::sun_path) - 1; // less its terminating zero

// Asks the kernel who is at the other end, so the client has no say in the answer. A failed query
// counts as another user.
bool peerIsCurrentUser(qintptr descriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// A message is strict UTF-8 without control characters; anything else is noise.
std::optional<QString> decodeMessage(const QByteArray& line)
{
    // Stateless makes a sequence cut off at the end an error instead of a state kept for later
    // input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(line);
    if (decoder.hasError())
        return std::nullopt;
    for (const QChar character : text) {
        if (character.unicode() < 0x20 || character.unicode() == 0x7f)
            return std::nullopt;
    }
    return text;
}

} // namespace

bool ensurePrivateDirectory(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    // An existing path is no failure yet; the checks below decide whether it will do.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // lstat does not follow a link, so a link to a directory fails S_ISDIR. On the rights, 0700 &
    // 077 is 0 and passes, while 0750 & 077 is 050 and is refused.
    if (::lstat(native.constData(), &info) != 0)
        return false;
    // Never loosen or adopt a directory someone else could have prepared.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

SingleInstance::SingleInstance(QString directory, QObject* parent)
    : QObject(parent)
    , m_directory(std::move(directory))
{
}

SingleInstance::~SingleInstance()
{
    // The order matters. Once the lock is free another process may listen at the same path, and
    // closing the server after that could remove the new socket file. The directory handle goes
    // last because the socket's path may run through it.
    if (m_server)
        m_server->close(); // removes the socket file
    if (m_lockFd >= 0)
        ::close(m_lockFd); // releases the lock
    if (m_directoryFd >= 0)
        ::close(m_directoryFd);
}

QString SingleInstance::defaultDirectory()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) {
        const QString directory = runtime + QStringLiteral("/net.pellor");
        if (ensurePrivateDirectory(directory))
            return directory;
    }
    // The temporary directory is shared between users, so the user id keeps their names apart.
    const QString fallback = QDir::tempPath() + QStringLiteral("/net.pellor-") + QString::number(::getuid());
    return ensurePrivateDirectory(fallback) ? fallback : QString();
}

std::optional<QString> SingleInstance::callbackArgument(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(QStringLiteral("pellor:")))
            return argument;
    }
    return std::nullopt;
}

QString SingleInstance::socketPath() const
{
    const QString path = m_directory + QLatin1Char('/') + socketName;
    if (m_directoryFd < 0)
        return path;
    // The kernel follows this process's handle to the directory itself, so
    // every process reaches the same socket through a handle of its own.
    return QStringLiteral("/proc/self/fd/%1/").arg(m_directoryFd) + socketName;
}

bool SingleInstance::holdDirectoryIfTooDeep()
{
    // The separator and socket name take 14 bytes, so with 107 to spend a directory of up to 93
    // encoded bytes needs no handle.
    if (m_directoryFd >= 0 || QFile::encodeName(m_directory + QLatin1Char('/') + socketName).size() <= socketPathRoom)
        return true;
    m_directoryFd = ::open(QFile::encodeName(m_directory).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return m_directoryFd >= 0;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::isForwardable(const QString& url)
{
    const QByteArray message = url.toUtf8();
    // Counts UTF-8 bytes, not characters: 4096 fit, 4097 do not. The line break that ends a
    // message is not counted, and one inside would end it early.
    return message.size() <= maxMessageBytes && !message.contains('\n');
}

QString SingleInstance::refusalMessage()
{
    return QStringLiteral("Pellor cannot open this link: it is longer than %1 bytes or spans several lines.")
        .arg(maxMessageBytes);
}

SingleInstance::Role SingleInstance::start(const QString& url)
{
    // Refused whoever runs: the running instance would drop it too, and a
    // first instance has no use for a link no sign-in would ever send.
    if (!isForwardable(url))
        return Role::Refused;
    // The directory comes first, as the handle, the lock file and the socket all need it. If it
    // cannot be had, the process still goes on as Primary, without lock or socket.
    if (!ensurePrivateDirectory(m_directory) || !holdDirectoryIfTooDeep()) {
        qWarning("Pellor: no private directory for the instance socket; running without one");
    } else {
        switch (acquireLock()) {
        case Lock::Acquired:
            listen();
            break;
        case Lock::HeldElsewhere:
            return forward(url) ? Role::Forwarded : Role::Failed;
        case Lock::Unavailable:
            qWarning("Pellor: could not take the instance lock; running without the instance socket");
            break;
        }
    }

    if (!url.isEmpty())
        QMetaObject::invokeMethod(this, [this, url] { emit urlReceived(url); }, Qt::QueuedConnection);
    return Role::Primary;
}

SingleInstance::Lock SingleInstance::acquireLock()
{
    const QByteArray path = QFile::encodeName(m_directory + QLatin1Char('/') + lockName);
    // O_CLOEXEC matters for the lock: a started program that inherited the descriptor would keep
    // the lock held after this process is gone.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Lock::Unavailable;
    // flock is let go by the kernel when the holder dies, so a crash never
    // leaves a lock behind; only the socket file may remain.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close(), which may overwrite errno.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Lock::HeldElsewhere : Lock::Unavailable;
    }
    m_lockFd = fd;
    return Lock::Acquired;
}

bool SingleInstance::listen()
{
    // We hold the lock, so any socket file left here belongs to a dead instance.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        qWarning("Pellor: could not listen on the instance socket: %s", qPrintable(m_server->errorString()));
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

// Sends the URL as one line and blocks until the answer or a timeout, so it needs no event loop.
bool SingleInstance::forward(const QString& url) const
{
    const QByteArray message = url.toUtf8();

    QLocalSocket socket;
    QElapsedTimer patience;
    patience.start();
    // The holder takes the lock before it listens, so the first attempts may find no socket. The
    // patience is checked after a failed attempt, so the whole wait can run somewhat past
    // connectPatienceMs.
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(connectAttemptMs))
            break;
        socket.abort();
        if (patience.elapsed() > connectPatienceMs)
            return false;
        QThread::msleep(50);
    }

    socket.write(message + '\n');
    if (!socket.waitForBytesWritten(clientTimeoutMs))
        return false;
    QByteArray answer;
    // Stops at the line end or once the answer is longer than the three bytes expected.
    while (!answer.contains('\n') && answer.size() <= acknowledgement.size()) {
        answer += socket.readAll();
        if (answer.contains('\n'))
            break;
        if (!socket.waitForReadyRead(clientTimeoutMs)) {
            // The other side disconnects right after answering, so the last bytes may be here
            // although the wait failed.
            answer += socket.readAll();
            break;
        }
    }
    return answer == acknowledgement;
}

void SingleInstance::acceptConnections()
{
    // One signal can stand for several waiting connections.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsCurrentUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Room for the longest message and its line break.
        socket->setReadBufferSize(maxMessageBytes + 1);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        // A client that never finishes its line must not hold a connection open.
        QTimer::singleShot(clientTimeoutMs, socket, [this, socket] { drop(socket); });
        // Bytes that came before readyRead was connected might not be announced again.
        if (socket->bytesAvailable() > 0)
            readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket* socket)
{
    auto buffer = m_buffers.find(socket);
    if (buffer == m_buffers.end())
        return;
    // Never buffers more than 4097 bytes: with 4000 held, at most 97 more are read. If those 4097
    // hold no line break, the message is too long and is dropped.
    buffer->append(socket->read(maxMessageBytes + 1 - buffer->size()));
    const qsizetype end = buffer->indexOf('\n');
    if (end < 0) {
        if (buffer->size() > maxMessageBytes)
            drop(socket);
        return;
    }

    const std::optional<QString> message = decodeMessage(buffer->left(end));
    const bool isActivation = message && message->isEmpty();
    const bool isUrl = message && message->startsWith(QStringLiteral("pellor:"));
    if (!isActivation && !isUrl) {
        drop(socket);
        return;
    }

    // Erased before the socket is closed, so that drop(), called by the timer or on disconnection,
    // finds no entry and leaves the answer to go out.
    m_buffers.erase(buffer);
    socket->write(acknowledgement);
    socket->disconnectFromServer();
    // The disconnection may already be complete, and then its signal would not come again to
    // delete the socket.
    if (socket->state() == QLocalSocket::UnconnectedState)
        socket->deleteLater();
    else
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);

    if (isActivation)
        emit activationRequested();
    else
        emit urlReceived(*message);
}

void SingleInstance::drop(QLocalSocket* socket)
{
    // Removing the entry first makes a second call harmless: abort() can emit disconnected, which
    // leads back here.
    if (m_buffers.remove(socket) == 0)
        return;
    socket->abort();
    socket->deleteLater();
}

} // namespace pellor
