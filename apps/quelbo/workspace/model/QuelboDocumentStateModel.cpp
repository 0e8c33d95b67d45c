#include "QuelboDocumentStateModel.h"

#include "QuelboActiveEditor.h"
#include "QuelboPerFileRemap.h"
#include "QuelboToolResultsModel.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include "libs/platform/QuelboRegularFile.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QStringDecoder>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

} // namespace

QuelboDocumentStateModel::QuelboDocumentStateModel(const QUrl &projectURL, QuelboActiveEditor &editor,
                                                   QuelboToolResultsModel &results, Hooks hooks, QObject *parent)
    : QObject(parent), projectURL_(projectURL), editor_(editor), results_(results), hooks_(std::move(hooks))
{
}

// ---- Each file ----------------------------------------------------------------------

QuelboDocumentKind QuelboDocumentStateModel::documentKind(const std::optional<QUrl> &fileURL) const
{
    if (!fileURL)
        return QuelboDocumentKind::text;
    return documentKinds_.value(keyOf(*fileURL), QuelboDocumentKind::text);
}

void QuelboDocumentStateModel::recordDocumentKind(const QUrl &fileURL)
{
    const QString key = keyOf(fileURL);
    if (documentKinds_.contains(key))
        return;
    if (QuelboTextUtil::isImage(fileURL)) {
        documentKinds_.insert(key, QuelboDocumentKind::image);
        return;
    }
    // A named pipe or device is never opened here (the open would wait or
    // act); the editor's load refuses it.
    if (QuelboRegularFile::specialKind(key))
        return;
    QFile file(key);
    if (!file.open(QIODevice::ReadOnly))
        return; // decided by a later open
    // The start of the file tells text from binary; a huge file is never
    // read whole for it (a piece cut inside a character is no error: the
    // decoder keeps the partial character for a next piece that never comes).
    constexpr qint64 sniffBytes = 4 * 1024 * 1024;
    const qint64 length = std::min(file.size(), sniffBytes);
    const uchar *mapped = length > 0 ? file.map(0, length) : nullptr;
    const QByteArray bytes = mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), length)
                                    : file.read(length);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(bytes);
    documentKinds_.insert(key, decoder.hasError() ? QuelboDocumentKind::binary : QuelboDocumentKind::text);
    bool plain = file.size() > plainModeBytes;
    for (qsizetype start = 0; !plain && start < bytes.size();) {
        const qsizetype end = bytes.indexOf('\n', start);
        plain = (end < 0 ? bytes.size() : end) - start > plainModeLineLength;
        start = end < 0 ? bytes.size() : end + 1;
    }
    if (plain)
        plainDocuments_.insert(key);
}

std::optional<QuelboDocumentStateModel::ReadOnlyReason> QuelboDocumentStateModel::findReadOnlyReason(const QUrl &fileURL) const
{
    const QString key = keyOf(fileURL);
    const QFileInfo info(key);
    if (!info.exists())
        return std::nullopt; // a file still to be written
    if (acceptedLargeFiles_.contains(key))
        return ReadOnlyReason::tooLarge;
    // Compared by canonical paths, so a link into the project counts as inside
    // and "/a/p2" is not taken for a file of "/a/p".
    const QString root = QFileInfo(projectURL_.toLocalFile()).canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    // The user's own copy of the lessons and example scripts, in the
    // application's data folder, is edited like a file of the project.
    using QuelboPathContainment::Mode;
    const bool inExamples = QuelboAppFolders::examplesFolderURL
        && QuelboPathContainment::isInside(canonical, QuelboAppFolders::examplesFolderURL->toLocalFile(), Mode::strictlyInside);
    if (projectURL_.isLocalFile() && !root.isEmpty() && !QuelboPathContainment::isInside(canonical, root, Mode::strictlyInside)
        && !inExamples)
        return ReadOnlyReason::outsideProject;
    // A file without any write permission counts as read-only also for root,
    // who could write it anyway; the replacement needs its folder writable too.
    struct stat status {};
    const QByteArray name = QFile::encodeName(canonical);
    if (::stat(name.constData(), &status) == 0 && (status.st_mode & 0222) == 0)
        return ReadOnlyReason::permissions;
    if (::access(name.constData(), W_OK) != 0 || ::access(QFile::encodeName(info.canonicalPath()).constData(), W_OK) != 0)
        return ReadOnlyReason::permissions;
    return std::nullopt;
}

void QuelboDocumentStateModel::setReadOnlyReason(const QUrl &fileURL, std::optional<ReadOnlyReason> reason)
{
    if (readOnlyReason(fileURL) == reason)
        return;
    if (reason)
        readOnlyReasons_.insert(keyOf(fileURL), *reason);
    else
        readOnlyReasons_.remove(keyOf(fileURL));
    Q_EMIT readOnlyReasonChanged(fileURL);
}

void QuelboDocumentStateModel::recordOpened(const QUrl &fileURL)
{
    recordDocumentKind(fileURL);
    setReadOnlyReason(fileURL, findReadOnlyReason(fileURL));
}

std::optional<QuelboDocumentStateModel::ReadOnlyReason> QuelboDocumentStateModel::recheckReadOnly(const QUrl &fileURL)
{
    const auto reason = findReadOnlyReason(fileURL);
    setReadOnlyReason(fileURL, reason);
    return reason;
}

void QuelboDocumentStateModel::acceptLargeFile(const QUrl &fileURL) { acceptedLargeFiles_.insert(keyOf(fileURL)); }

bool QuelboDocumentStateModel::isLargeFileAccepted(const QUrl &fileURL) const
{
    return acceptedLargeFiles_.contains(keyOf(fileURL));
}

std::optional<QuelboDocumentStateModel::ReadOnlyReason> QuelboDocumentStateModel::readOnlyReason(const std::optional<QUrl> &fileURL) const
{
    if (!fileURL)
        return std::nullopt;
    const auto found = readOnlyReasons_.constFind(keyOf(*fileURL));
    if (found == readOnlyReasons_.constEnd())
        return std::nullopt;
    return *found;
}

QString QuelboDocumentStateModel::readOnlyNotice(ReadOnlyReason reason, const std::optional<QUrl> &fileURL)
{
    switch (reason) {
    case ReadOnlyReason::permissions:
        return QStringLiteral("Read-only: this file\u2019s permissions don\u2019t allow saving it. Save As keeps your changes elsewhere.");
    case ReadOnlyReason::outsideProject:
        if (const auto origin = fileURL ? libraryOrigin(fileURL->toLocalFile()) : std::nullopt)
            return QStringLiteral("Read-only: this file is outside the project, from %1.").arg(*origin);
        return QStringLiteral("Read-only: this file is outside the project.");
    case ReadOnlyReason::tooLarge:
        return QStringLiteral("Read-only: this file is too large to edit. Highlighting and code features are off.");
    }
    return {};
}

std::optional<QString> QuelboDocumentStateModel::libraryOrigin(const QString &path)
{
    const QStringList parts = QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    const auto quoted = [](const QString &name) { return QStringLiteral("\u201c%1\u201d").arg(name); };
    // The top-level name a file's package is imported by: a folder, or a module file.
    const auto importName = [](QString name) {
        for (const QString suffix : {QStringLiteral(".pyi"), QStringLiteral(".py")})
            if (name.endsWith(suffix))
                name.chop(suffix.size());
        return name;
    };
    for (qsizetype i = parts.size() - 2; i >= 0; --i) {
        if (parts[i] != QLatin1String("site-packages") && parts[i] != QLatin1String("dist-packages"))
            continue;
        QString name = importName(parts[i + 1]);
        if (name.endsWith(QLatin1String("-stubs")))
            return QStringLiteral("the type stubs of %1").arg(quoted(name.chopped(6)));
        return QStringLiteral("the package %1").arg(quoted(name));
    }
    // The type stubs the language server brings along.
    qsizetype typeshed = parts.lastIndexOf(QStringLiteral("typeshed"));
    if (typeshed < 0)
        typeshed = parts.lastIndexOf(QStringLiteral("typeshed-fallback"));
    if (typeshed >= 0 && typeshed + 2 < parts.size()) {
        if (parts[typeshed + 1] == QLatin1String("stdlib"))
            return QStringLiteral("the type stubs of the Python standard library");
        if (parts[typeshed + 1] == QLatin1String("stubs"))
            return QStringLiteral("the type stubs of %1").arg(quoted(parts[typeshed + 2]));
    }
    static const QRegularExpression pythonLibrary(QStringLiteral("^python3(\\.\\d+)?$"));
    for (qsizetype i = parts.size() - 2; i > 0; --i)
        if (parts[i - 1] == QLatin1String("lib") && pythonLibrary.match(parts[i]).hasMatch())
            return QStringLiteral("the Python standard library");
    return std::nullopt;
}

bool QuelboDocumentStateModel::isPlainDocument(const std::optional<QUrl> &fileURL) const
{
    return fileURL && plainDocuments_.contains(keyOf(*fileURL));
}

QString QuelboDocumentStateModel::plainModeNotice()
{
    return QStringLiteral("Plain mode: this file is large or has very long lines, so highlighting and bracket matching are "
                          "limited.");
}

bool QuelboDocumentStateModel::acceptsEdits(const std::optional<QUrl> &fileURL) const
{
    const auto reason = readOnlyReason(fileURL);
    return reason != ReadOnlyReason::outsideProject && reason != ReadOnlyReason::tooLarge;
}

std::optional<QuelboDocumentStateModel::FileStamp> QuelboDocumentStateModel::FileStamp::of(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp{qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec, qint64(info.st_size)};
}

std::optional<QuelboDocumentStateModel::FileStamp> QuelboDocumentStateModel::knownStamp(const QUrl &fileURL) const
{
    const auto known = knownModificationDates_.constFind(keyOf(fileURL));
    if (known == knownModificationDates_.constEnd())
        return std::nullopt;
    return *known;
}

bool QuelboDocumentStateModel::fileChangedOnDisk(const QUrl &fileURL) const
{
    const auto known = knownStamp(fileURL);
    if (!known)
        return false;
    // An unreadable date never counts as a change.
    const auto current = FileStamp::of(keyOf(fileURL));
    return current && *current != *known;
}

void QuelboDocumentStateModel::recordModificationDate(const QUrl &fileURL)
{
    const QString key = keyOf(fileURL);
    // An unreadable date is forgotten.
    if (auto stamp = FileStamp::of(key))
        knownModificationDates_.insert(key, *stamp);
    else
        knownModificationDates_.remove(key);
}

QuelboCoverageLineData QuelboDocumentStateModel::coverageLines(const QUrl &fileURL) const
{
    // The marks show only while the text is the one the coverage was taken on.
    if (!results_.state().showCoverageInEditor || results_.state().coverageEditorRevision != editorRevision_)
        return {};
    // As written: the coverage report names files by the project's own spelling.
    const auto relative = QuelboPathContainment::relativePathAsWritten(keyOf(fileURL), keyOf(projectURL_));
    if (!relative || relative->isEmpty())
        return {};
    return results_.state().coverageLineData.value(*relative);
}

// ---- What the editors report --------------------------------------------------------

void QuelboDocumentStateModel::documentDidLoad(const QString &text, const QUrl &fileURL)
{
    dirtyTracker_.persistedContents.insert(keyOf(fileURL), text);
    recordModificationDate(fileURL);
    const auto selected = hooks_.selectedFile ? hooks_.selectedFile() : std::nullopt;
    if (selected && keyOf(*selected) == keyOf(fileURL))
        setSelectedDocumentDirty(false);
    Q_EMIT loaded(fileURL);
}

void QuelboDocumentStateModel::documentTextDidChange(const std::optional<QString> &text, const std::optional<QUrl> &fileURL,
                                                     const std::optional<QuelboDocumentTextChange> &change)
{
    ++editGeneration_;
    bumpEditorRevision();
    const auto file = fileURL ? fileURL : (hooks_.selectedFile ? hooks_.selectedFile() : std::nullopt);
    if (!text || !file) {
        setSelectedDocumentDirty(true);
        return;
    }
    // Typing a change and typing it back makes the document clean again.
    setSelectedDocumentDirty(dirtyTracker_.isDirty(*text, *file, change));
    if (isDirty_)
        Q_EMIT unsavedTextChanged(*file, *text);
}

void QuelboDocumentStateModel::setEditorStatus(const QuelboEditorCaretStatus &status)
{
    if (editorStatus_ == status)
        return;
    editorStatus_ = status;
    Q_EMIT caretStatusChanged();
}

void QuelboDocumentStateModel::catchUpWithEditor(const QUrl &fileURL, Continuation done)
{
    const auto selected = [this, fileURL] {
        const auto current = hooks_.selectedFile ? hooks_.selectedFile() : std::nullopt;
        return current && keyOf(*current) == keyOf(fileURL);
    };
    if (isDirty_ || !selected() || documentKind(fileURL) != QuelboDocumentKind::text) {
        done();
        return;
    }
    QuelboFuture::then(editor_.currentText(), this, [this, fileURL, selected, done](const QuelboEditorResult<QString> &text) {
        if (text && selected() && !isDirty_ && dirtyTracker_.isDirty(*text, fileURL))
            documentTextDidChange(*text, fileURL);
        done();
    });
}

// ---- What the tabs, saves and outside writers record ---------------------------------

void QuelboDocumentStateModel::adoptTextAsSaved(const QUrl &fileURL, const QString &text)
{
    dirtyTracker_.recordPersistedContents(text, fileURL);
    recordModificationDate(fileURL);
}

void QuelboDocumentStateModel::setSelectedDocumentDirty(bool dirty)
{
    if (isDirty_ == dirty)
        return;
    isDirty_ = dirty;
    Q_EMIT dirtyChanged(dirty);
}

void QuelboDocumentStateModel::bumpEditorRevision()
{
    ++editorRevision_;
    Q_EMIT editorRevisionChanged(editorRevision_);
}

void QuelboDocumentStateModel::reloadSelectedDocument()
{
    setSelectedDocumentDirty(false);
    bumpEditorRevision();
    const auto selected = hooks_.selectedFile ? hooks_.selectedFile() : std::nullopt;
    const auto diskText = selected ? undoableReloadText(*selected) : std::nullopt;
    if (!diskText) {
        editor_.reloadDocumentFromDisk();
        return;
    }
    // The new text is one edit the user can undo (back to the old text,
    // unsaved); the editor then reports it, clean against the disk.
    const QUrl fileURL = *selected;
    adoptTextAsSaved(fileURL, *diskText);
    const auto stillSelected = [this, fileURL] {
        const auto current = hooks_.selectedFile ? hooks_.selectedFile() : std::nullopt;
        return current && keyOf(*current) == keyOf(fileURL);
    };
    // The editors keep a file's line endings and byte-order mark as they
    // loaded them: new ones need a fresh load.
    const auto form = [](const QString &text) {
        return std::pair{text.startsWith(QChar(0xFEFF)), text.contains(QStringLiteral("\r\n"))};
    };
    QuelboFuture::then(editor_.currentText(), this, [this, diskText = *diskText, stillSelected, form](const QuelboEditorResult<QString> &shown) {
        if (!stillSelected())
            return;
        if (!shown || form(*shown) != form(diskText)) {
            editor_.reloadDocumentFromDisk();
            return;
        }
        QuelboFuture::then(editor_.reloadDocumentUndoable(diskText), this, [this, stillSelected](const QuelboEditorResult<void> &replaced) {
            if (!replaced && stillSelected())
                editor_.reloadDocumentFromDisk();
        });
    });
}

std::optional<QString> QuelboDocumentStateModel::undoableReloadText(const QUrl &fileURL) const
{
    // Only a text file the editor shows whole and takes typing for; the
    // others load afresh.
    const QString key = keyOf(fileURL);
    if (documentKind(fileURL) != QuelboDocumentKind::text || isPlainDocument(fileURL) || !acceptsEdits(fileURL)
        || !dirtyTracker_.persistedContents.contains(key) || QFileInfo(key).size() > plainModeBytes)
        return std::nullopt;
    const auto bytes = QuelboRegularFile::readAll(key);
    if (!bytes)
        return std::nullopt;
    // As the editors report their text: a byte-order mark kept.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void QuelboDocumentStateModel::remapFiles(const QuelboFileMap &map)
{
    quelboRemapPerFile(documentKinds_, map);
    quelboRemapPerFile(knownModificationDates_, map);
    quelboRemapPerFile(dirtyTracker_.persistedContents, map);
}
