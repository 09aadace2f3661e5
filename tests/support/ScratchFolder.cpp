#include "ScratchFolder.h"

#include "TidyFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include <sys/statfs.h>

namespace pellor::test {

namespace {

constexpr long tmpfsMagic = 0x01021994;
// Room for the largest store a test makes, with its log, several times over.
constexpr qint64 roomNeeded = qint64(256) * 1024 * 1024;

bool inMemoryWithRoom(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable())
        return false;
    struct statfs info {};
    if (statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return long(info.f_type) == tmpfsMagic && qint64(info.f_bavail) * qint64(info.f_bsize) >= roomNeeded;
}

// A program may need a scratch folder before its application object is
// made (for what the application reads as it starts).
QString programName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QString::fromLocal8Bit(program_invocation_short_name) : name;
}

// Without its program's folder a scratch folder still works; only a kill leaves it behind.
QString scratchTemplate()
{
    const QString programFolder = ScratchFolder::programFolder().path();
    return (programFolder.isEmpty() ? ScratchFolder::root() : programFolder) + QStringLiteral("/scratch-XXXXXX");
}

} // namespace

QString ScratchFolder::root()
{
    static const QString chosen = [] {
        for (const QString& candidate : {qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/dev/shm")}) {
            if (inMemoryWithRoom(candidate))
                return candidate;
        }
        return QDir::tempPath();
    }();
    return chosen;
}

const TidyFolder& ScratchFolder::programFolder()
{
    // It goes at the program's exit, after every scratch folder made in it
    // (each was made after it), or through its watcher when the program is
    // ended without one.
    static const TidyFolder folder(root() + QLatin1Char('/') + programName() + QStringLiteral("-XXXXXX"));
    return folder;
}

ScratchFolder::ScratchFolder()
    : m_folder(scratchTemplate())
{
}

} // namespace pellor::test
