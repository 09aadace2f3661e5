#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pellor::test {

class TidyFolder;

// A temporary folder for a test's store and settings, removed with it. It
// lies on a file system held in memory where the machine has one with room:
// every commit and every settings write waits for its flush, a few
// milliseconds on a disk and far longer while other programs write to it,
// and nothing these tests check depends on the disk keeping what it was
// given. Elsewhere it lies in the usual temporary folder.
//
// Every scratch folder of a test program lies in one folder of the
// program's own, a TidyFolder: a program ended by a signal (CTest's kill at
// its time limit, Ctrl+C) leaves no store behind in memory either, and
// programs run side by side never touch each other's folders.
class ScratchFolder {
public:
    ScratchFolder();

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

    // Where the programs' folders of scratch folders are made.
    static QString root();
    // This program's folder of scratch folders, made with the first of them.
    static const TidyFolder& programFolder();

private:
    QTemporaryDir m_folder;
};

} // namespace pellor::test
