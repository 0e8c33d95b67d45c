#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QThreadPool;

// Copies of unsaved edits kept beside the program's data, one file per
// edited document, so that edits survive a crash, a kill or a session end
// whose save failed. The folder is the owner's alone (0700) and so is every
// copy (0600); a copy is replaced atomically, so a kill in the middle leaves
// the previous copy or the new one. Writes and removals run in order on one
// worker thread, off the main thread. One store for the process.
class QuelboRecoveryCopyStore {
public:
    // What the file on disk looked like when its edits began: the copy
    // tells, later, whether the file changed since.
    struct DiskStamp {
        qint64 modifiedNanoseconds = 0;
        qint64 size = 0;
        bool operator==(const DiskStamp &) const = default;
    };

    struct Copy {
        QString filePath;  // standardized
        QDateTime savedAt; // when the copy was written
        QString text;
        std::optional<DiskStamp> diskStamp; // none: the file did not exist
        // The file on disk is not what it was when the edits began (changed,
        // or gone).
        bool fileChangedSince = false;
    };

    static QuelboRecoveryCopyStore &shared();
    // The folder the copies live in.
    static QString folder();
    // A document's copy file.
    static QString copyPath(const QString &filePath);
    // The stamp of a file as it is now; none when it cannot be read.
    static std::optional<DiskStamp> stampOf(const QString &filePath);

    QuelboRecoveryCopyStore();
    ~QuelboRecoveryCopyStore();

    void write(const QString &filePath, const QString &text, const std::optional<DiskStamp> &diskStamp);
    void remove(const QString &filePath);
    // Waits until every write and removal asked for so far is done.
    void flush();

    // The copies of files in the folder or below it, oldest first.
    QList<Copy> copiesUnder(const QString &folderPath);
    std::optional<Copy> copyOf(const QString &filePath);

private:
    std::unique_ptr<QThreadPool> worker_;
};
