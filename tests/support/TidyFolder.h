#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pellor::test {

// A temporary folder (by default named after the test, in the usual temporary folder)
// that leaves nothing behind however its test ends: at the end of its
// scope, and also when the test ends without running destructors (exit()
// from a Qt Test option, a crash, or CTest's SIGKILL when time runs out).
// A watcher of its own, outside the test's process tree (where CTest's kill
// does not reach it), holds a pipe the test writes nothing to: when the
// pipe closes with the folder still there, the test is gone, and the
// watcher removes the folder, and twice more over the next three seconds,
// for what the test's own children write as they end.
class TidyFolder {
public:
    // In the usual temporary folder, named after the test.
    TidyFolder();
    // At `folderTemplate`, a path whose trailing XXXXXX are made unique.
    explicit TidyFolder(const QString& folderTemplate);
    // Removes the folder, lets the watcher go and waits for it to end.
    ~TidyFolder();
    TidyFolder(const TidyFolder&) = delete;
    TidyFolder& operator=(const TidyFolder&) = delete;

    // The folder is there, and watched.
    bool isValid() const { return m_folder.isValid() && m_watcher > 0; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    // The watcher's process.
    qint64 watcher() const { return m_watcher; }
    // Whether `process` still runs: an ended one is gone, or a zombie left
    // to whoever adopted it.
    static bool runs(qint64 process);

private:
    void watch();

    QTemporaryDir m_folder;
    int m_testAlive = -1; // the pipe's end the test holds
    qint64 m_watcher = 0;
};

} // namespace pellor::test
