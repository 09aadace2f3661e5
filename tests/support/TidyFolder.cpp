#include "TidyFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace pellor::test {

namespace {

// $0 is the folder. Its standard input ends when the test lets go of it;
// with the folder still there, the test is gone, and its children (told
// to end as it went) may still write in the folder for a moment.
constexpr const char* watcherScript = "read -r _\n"
                                      "[ -e \"$0\" ] || exit 0\n"
                                      "rm -rf -- \"$0\"; sleep 1\n"
                                      "rm -rf -- \"$0\"; sleep 2\n"
                                      "rm -rf -- \"$0\"\n";

} // namespace

bool TidyFolder::runs(qint64 process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state > 1 && state < line.size() && line.at(state) != 'Z';
}

TidyFolder::TidyFolder()
{
    watch();
}

TidyFolder::TidyFolder(const QString& folderTemplate)
    : m_folder(folderTemplate)
{
    watch();
}

void TidyFolder::watch()
{
    int ends[2];
    if (!m_folder.isValid() || ::pipe2(ends, O_CLOEXEC) != 0)
        return;
    // Detached, so it outlives the test; its input is the pipe, opened anew
    // by its own process, and its output no pipe of CTest's to wait on.
    QProcess watcher;
    watcher.setProgram(QStringLiteral("/bin/sh"));
    watcher.setArguments({QStringLiteral("-c"), QString::fromLatin1(watcherScript), m_folder.path()});
    watcher.setStandardInputFile(
        QStringLiteral("/proc/%1/fd/%2").arg(QCoreApplication::applicationPid()).arg(ends[0]));
    watcher.setStandardOutputFile(QProcess::nullDevice());
    watcher.setStandardErrorFile(QProcess::nullDevice());
    qint64 process = 0;
    const bool started = watcher.startDetached(&process);
    ::close(ends[0]);
    m_testAlive = ends[1];
    if (started)
        m_watcher = process;
}

TidyFolder::~TidyFolder()
{
    m_folder.remove();
    if (m_testAlive >= 0)
        ::close(m_testAlive);
    // It ends at once now, finding the folder gone; the deadline only
    // guards against a watcher that hangs.
    const QDeadlineTimer hang(10000);
    while (m_watcher > 0 && runs(m_watcher) && !hang.hasExpired())
        QThread::msleep(5);
}

} // namespace pellor::test
