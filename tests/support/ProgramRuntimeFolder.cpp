#include "ProgramRuntimeFolder.h"

#include "ScratchFolder.h"
#include "TidyFolder.h"

#include <QFile>

#include <sys/stat.h>

namespace pellor::test {

QString ProgramRuntimeFolder::path()
{
    static const QString made = [] {
        // The program's folder is placed first, by the runtime folder the
        // program was given, if any.
        const QString programFolder = ScratchFolder::programFolder().path();
        if (programFolder.isEmpty())
            return QString();
        const QString folder = programFolder + QStringLiteral("/runtime");
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
            return QString();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
        return folder;
    }();
    return made;
}

namespace {

// Before main, and so before the application object: Qt reads the
// variable once, when it first needs the folder.
const QString madeAsTheProgramStarts = ProgramRuntimeFolder::path();

} // namespace

} // namespace pellor::test
