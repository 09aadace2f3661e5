#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pellor::test {

// A temporary folder for a test's store and settings, removed with it. It
// lies on a file system held in memory where the machine has one with room:
// every commit and every settings write waits for its flush, a few
// milliseconds on a disk and far longer while other programs write to it,
// and nothing these tests check depends on the disk keeping what it was
// given. Elsewhere it lies in the usual temporary folder.
class ScratchFolder {
public:
    ScratchFolder();

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

    // Where scratch folders are made.
    static QString root();

private:
    QTemporaryDir m_folder;
};

} // namespace pellor::test
