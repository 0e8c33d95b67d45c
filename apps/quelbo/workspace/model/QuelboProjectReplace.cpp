/*
 * Replaces text across project files in two stages, so that nothing is written until every target
 * has been checked. The plan stage reads each target, takes the editor's text for the file open
 * there, and records the new text together with the bytes found on disk. The apply stage compares
 * those bytes with the disk again before it writes a file other than the editor's. When a file has
 * changed or a write fails, the files already written are put back from the recorded bytes.
 */
#include "QuelboProjectReplace.h"

#include "QuelboProjectContainment.h"
#include "QuelboReplaceEngine.h"

#include "libs/platform/QuelboAtomicFile.h"
#include "libs/platform/QuelboRegularFile.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

namespace {

enum class DiskRead { ok, missing, unreadable };

DiskRead readBytes(const QString &path, QByteArray *bytes)
{
    // Absence is told apart from a failed read because the editor's file may be missing, but not
    // unreadable. The bytes are set only for ok.
    if (!QFileInfo::exists(path))
        return DiskRead::missing;
    // A named pipe or device is unreadable here, and never opened.
    auto read = QuelboRegularFile::readAll(path);
    if (!read)
        return DiskRead::unreadable;
    *bytes = std::move(*read);
    return DiskRead::ok;
}

void restore(const QuelboProjectReplace::FileChange &change)
{
    const QString path = change.fileURL.toLocalFile();
    // Puts back the recorded bytes, or removes a file that did not exist before. A failure here is
    // ignored, as the caller is already reporting the error that led to the rollback.
    if (change.existedOnDisk)
        (void)QuelboAtomicFile::writeAtomically(path, change.diskBytes, {.kind = QuelboAtomicFile::Kind::document});
    else
        QFile::remove(path);
}

} // namespace

std::optional<QString> QuelboProjectReplace::decodedUTF8(const QByteArray &bytes)
{
    // The flag keeps a leading byte order mark as a character in the text, so writing the text
    // back as UTF-8 preserves it. By default the decoder would drop it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    // One invalid byte refuses the whole file. Decoding with substitute characters would damage
    // the parts that no match touched.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QuelboFindReplaceError> QuelboProjectReplace::Failure::refusal() const
{
    if (const auto *error = std::get_if<QuelboFindReplaceError>(&reason))
        return *error;
    return std::nullopt;
}

QString QuelboProjectReplace::Failure::description() const
{
    if (const auto *error = std::get_if<QuelboFindReplaceError>(&reason))
        return error->errorDescription();
    return std::get<QString>(reason);
}

std::expected<QuelboProjectReplace::Plan, QuelboProjectReplace::Failure>
QuelboProjectReplace::plan(const QuelboProjectReplaceContext &context, const QString &query,
                           const QString &replacement, const QList<QuelboReplaceTarget> &targets)
{
    if (query.isEmpty())
        return std::unexpected(Failure{QuelboFindReplaceError::invalidQuery()});
    const QRegularExpression expression = QuelboReplaceEngine::literalExpression(query);
    const QUrl project = QuelboTextUtil::standardizedFileUrl(context.projectURL);
    const std::optional<QString> editorPath = context.editorFileURL
        ? std::optional(QuelboTextUtil::standardizedPath(*context.editorFileURL))
        : std::nullopt;

    Plan plan;
    plan.editorFileURL = context.editorFileURL;
    plan.editorText = context.editorText;
    QSet<QString> seen;
    for (const QuelboReplaceTarget &target : targets) {
        if (target.fileURL.path().endsWith(u'/') || !target.fileURL.isLocalFile())
            return std::unexpected(Failure{QuelboFindReplaceError::invalidTarget()});
        const QUrl file = QuelboTextUtil::standardizedFileUrl(target.fileURL);
        const QString path = QuelboTextUtil::standardizedPath(file);
        // A file named twice is planned once, by its first target. A second change would start
        // from the old text, and apply would then find the file altered by its own first write.
        if (seen.contains(path))
            continue;
        seen.insert(path);
        // One target outside the project refuses the whole plan; it is not merely skipped.
        if (!QuelboProjectContainment::isInside(file, project))
            return std::unexpected(Failure{QuelboFindReplaceError::invalidTarget()});

        const QString name = QFileInfo(path).fileName();
        FileChange change;
        change.fileURL = file;
        change.isEditorFile = editorPath && *editorPath == path;
        const DiskRead read = readBytes(path, &change.diskBytes);
        QString text;
        if (change.isEditorFile) {
            if (read == DiskRead::unreadable)
                return std::unexpected(Failure{QuelboFindReplaceError::unreadableFile(name)});
            // The editor's text is the source here, so a file deleted from disk can still be
            // planned. The flag tells restore to remove it again and not to write empty contents.
            change.existedOnDisk = read == DiskRead::ok;
            text = context.editorText;
        } else {
            const auto decoded = read == DiskRead::ok ? QuelboProjectReplace::decodedUTF8(change.diskBytes) : std::nullopt;
            if (!decoded)
                return std::unexpected(Failure{QuelboFindReplaceError::unreadableFile(name)});
            text = *decoded;
        }

        auto result = QuelboReplaceEngine::replaceMatches(text, expression, replacement, target.line);
        // A file without a match stays out of the plan, so apply neither checks nor rewrites it.
        if (result.count == 0)
            continue;
        change.newText = std::move(result.text);
        change.count = result.count;
        plan.count += change.count;
        plan.files.append(std::move(change));
    }
    return plan;
}

std::expected<qint64, QuelboProjectReplace::Failure> QuelboProjectReplace::apply(const Plan &plan)
{
    // Points into plan.files, which stays unchanged during the call, so the pointers remain valid.
    QList<const FileChange *> written;
    auto rollBack = [&written] {
        // Goes from the newest write to the oldest: if the third file fails, the second is
        // restored and then the first.
        for (auto it = written.crbegin(); it != written.crend(); ++it)
            restore(**it);
    };
    for (const FileChange &change : plan.files) {
        const QString path = change.fileURL.toLocalFile();
        const QString name = QFileInfo(path).fileName();
        if (!change.isEditorFile) {
            // A file planned as new must still be absent.
            QByteArray current;
            const DiskRead read = readBytes(path, &current);
            // Whole contents are compared, not times or sizes, so a file that was rewritten with
            // the same bytes still counts as unchanged.
            const bool unchanged = change.existedOnDisk ? read == DiskRead::ok && current == change.diskBytes
                                                        : read == DiskRead::missing;
            if (!unchanged) {
                rollBack();
                return std::unexpected(Failure{QuelboFindReplaceError::changedOnDisk(name)});
            }
        }
        if (auto ok = QuelboAtomicFile::writeAtomically(path, change.newText.toUtf8(), {.kind = QuelboAtomicFile::Kind::document}); !ok) {
            rollBack();
            return std::unexpected(Failure{name + QStringLiteral(": ") + ok.error()});
        }
        // Noted only after a successful write, so a rollback leaves alone the file that failed and
        // those not yet reached.
        written.append(&change);
    }
    // The number of replacements over all files, not the number of files.
    return plan.count;
}
