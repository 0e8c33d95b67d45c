/*
 * Lets the model read and search a project, and turns the edit blocks of its reply into proposals.
 * toolRequest parses a request and execute runs it on the assistant's thread pool through
 * readFiles or search. The snapshots readFiles returns must be handed to editBlocks, which uses
 * them as the originals of its proposals and will not replace an existing file without one unless
 * it is the file open in the editor. Tools and edits apply the same path policy, problems come
 * back as text or refusals, and nothing here writes to disk.
 */
#include "QuelboAssistantAgentFileService.h"

#include "QuelboAssistantPathPolicy.h"
#include "QuelboAssistantText.h"
#include "libs/platform/QuelboRegularFile.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboJson.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

std::expected<QuelboAssistantAgentToolRequest, QString> QuelboAssistantAgentToolRequest::fromJson(const QJsonObject &object)
{
    // Only the tool name is required, as each tool uses just one of the other two. execute turns
    // an absent one into an empty value, which the tool then answers with its own error text.
    return QuelboJson::read<QuelboAssistantAgentToolRequest>(object, [](auto &m, auto &s) {
        m.required("tool", s.tool);
        m.optional("paths", s.paths);
        m.optional("query", s.query);
    });
}

namespace QuelboAssistantAgentFileService {

namespace {

// These sentences spell out maximumReadPaths and maximumQueryCharacters; change them together with
// the constants.
const QString readPathsError = QStringLiteral("Tool error: request between one and eight paths.");
const QString queryError = QStringLiteral("Tool error: provide a search query of at most 120 characters.");

// A missing, blocked, linked, oversized or unreadable file gets the same words, so the model is
// not told which it was.
QString unavailableElement(const QString &path)
{
    return QStringLiteral("\n<file-error path=\"") + path + QStringLiteral("\">Unavailable or blocked.</file-error>\n");
}

QString limitElement(const QString &path)
{
    return QStringLiteral("\n<file-error path=\"") + path + QStringLiteral("\">Combined read limit reached.</file-error>\n");
}

QString fileElement(const QString &path, const QString &text)
{
    return QStringLiteral("\n<project-file path=\"") + path + QStringLiteral("\">\n") + text
        + QStringLiteral("\n</project-file>\n");
}

// Compares whole path components: "a/../b" is refused even though it stays inside, while
// "notes..txt" passes.
bool climbsOut(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).contains(QStringLiteral(".."));
}

// Checks nothing itself. cleanPath folds ".." away, so "/work/app" with "../x" would become
// "/work/x"; callers must run climbsOut on the raw path first.
QString joined(const QUrl &projectURL, const QString &path)
{
    return QDir::cleanPath(projectURL.toLocalFile() + QLatin1Char('/') + path);
}

} // namespace

std::optional<QString> fencedBlock(const QString &tag, const QString &reply)
{
    // Two blocks carry no request; words after the tag are ignored.
    const auto body = QuelboAssistantText::fencedBody(QStringLiteral("```") + tag, reply, false);
    if (!body)
        return std::nullopt;
    return QuelboAssistantText::trimmed(*body);
}

// A block whose JSON does not decode gives the same empty result as a reply without a block, so
// the caller cannot tell the two apart.
std::optional<QuelboAssistantAgentToolRequest> toolRequest(const QString &reply)
{
    const auto body = fencedBlock(QStringLiteral("quelbo-tool"), reply);
    if (!body)
        return std::nullopt;
    auto request = QuelboJson::decode<QuelboAssistantAgentToolRequest>(body->toUtf8());
    if (!request)
        return std::nullopt;
    return *request;
}

QFuture<ToolResult> execute(const QuelboAssistantAgentToolRequest &request, const QUrl &projectURL)
{
    // The request and the URL are captured by value because the task can run after the caller's
    // own objects are gone.
    return QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::assistant), [request, projectURL]() -> ToolResult {
        if (request.tool == QLatin1String("read_files"))
            return readFiles(request.paths.value_or(QStringList()), projectURL);
        if (request.tool == QLatin1String("search"))
            return {search(request.query.value_or(QString()), projectURL), {}};
        return {QStringLiteral("Tool error: unsupported tool."), {}};
    });
}

// Checks the path as text first, then the file on disk, then the policy, then the size. The result
// describes the file at the time of the call only, so readFiles and search resolve each path again
// right before reading it.
std::optional<QUrl> resolvedFileURL(const QString &path, const QUrl &projectURL)
{
    if (path.startsWith(QLatin1Char('/')) || climbsOut(path))
        return std::nullopt;
    const QString candidate = joined(projectURL, path);
    const QFileInfo info(candidate);
    // A link is not opened, even one that points at a file in the project.
    if (info.isSymLink() || !info.exists() || !info.isFile())
        return std::nullopt;
    const QUrl url = QUrl::fromLocalFile(candidate);
    if (!isAssistantPathAllowed(url, projectURL))
        return std::nullopt;
    // Looks at the size on disk so that a huge file is turned down before it is loaded; readFiles
    // still applies its own limit in characters to the text.
    if (info.size() > maximumFileBytes)
        return std::nullopt;
    return url;
}

// Answers the paths in the order given and goes on after one that cannot be read, so one bad path
// does not cost the model the others. Only files whose text is really returned get a snapshot.
ToolResult readFiles(const QStringList &paths, const QUrl &projectURL)
{
    if (paths.isEmpty() || paths.size() > maximumReadPaths)
        return {readPathsError, {}};
    ToolResult result;
    qsizetype contentCharacters = 0;
    for (const QString &path : paths) {
        const auto url = resolvedFileURL(path, projectURL);
        const auto text = url ? QuelboRegularFile::readUtf8(url->toLocalFile()) : std::nullopt;
        const auto relative = url ? assistantRelativePath(*url, projectURL) : std::nullopt;
        // The element repeats the path as the model wrote it, since there may be no relative path
        // to show. Its length counts towards the combined limit.
        if (!text || !relative || QuelboAssistantText::characterCount(*text) > maximumFileCharacters) {
            const QString element = unavailableElement(path);
            result.content += element;
            contentCharacters += QuelboAssistantText::characterCount(element);
            continue;
        }
        const QString element = fileElement(*relative, *text);
        const qsizetype elementCharacters = QuelboAssistantText::characterCount(element);
        // The tags count as well as the text. Two files of 64000 characters each pass the limit
        // per file, but together they exceed 120000, so the second yields the limit element and
        // ends the loop.
        if (contentCharacters + elementCharacters > maximumReadCharacters) {
            // The remaining paths are neither read nor mentioned.
            result.content += limitElement(*relative);
            break;
        }
        // Keyed by the project-relative path, the same one shown in the element, which editBlocks
        // later looks up. It comes after the limit check, so a file the model never saw has no
        // snapshot.
        result.fileSnapshots.insert(*relative, *text);
        result.content += element;
        contentCharacters += elementCharacters;
    }
    return result;
}

// Finds plain text, ignoring case, one line at a time; a query that spans lines matches nothing.
// Each hit reads "path:line: text".
QString search(const QString &query, const QUrl &projectURL)
{
    const QString needle = QuelboAssistantText::trimmed(query);
    if (needle.isEmpty() || QuelboAssistantText::characterCount(needle) > maximumQueryCharacters)
        return queryError;
    QStringList hits;
    // projectFiles is sorted, so a larger project has its first 500 paths searched and the rest
    // left out without a word in the result.
    const QStringList files = projectFiles(projectURL).mid(0, searchedFiles);
    for (const QString &path : files) {
        const auto url = resolvedFileURL(path, projectURL);
        const auto text = url ? QuelboRegularFile::readUtf8(url->toLocalFile()) : std::nullopt;
        if (!text)
            continue;
        const QStringList lines = text->split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines[i].contains(needle, Qt::CaseInsensitive))
                continue;
            hits.append(path + QLatin1Char(':') + QString::number(i + 1) + QStringLiteral(": ")
                        + QuelboAssistantText::prefix(lines[i], maximumHitLineCharacters));
            if (hits.size() >= maximumSearchHits)
                return hits.join(QLatin1Char('\n'));
        }
    }
    return hits.isEmpty() ? QStringLiteral("No matches.") : hits.join(QLatin1Char('\n'));
}

// Walks the tree with an explicit stack of folders. The limit of 1000 applies during the walk and
// before sorting, so in a larger project the file system's order decides which files are included.
QStringList projectFiles(const QUrl &projectURL)
{
    QStringList collected;
    const QString root = QDir::cleanPath(projectURL.toLocalFile());
    if (!QFileInfo(root).isDir())
        return collected;
    // Depth first in the order the file system gives, hidden items skipped,
    // never into a link or a folder the policy refuses.
    QList<QString> folders{root};
    while (!folders.isEmpty() && collected.size() < maximumListedFiles) {
        const QString folder = folders.takeLast();
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
        QList<QString> subfolders;
        for (const QFileInfo &entry : entries) {
            if (collected.size() >= maximumListedFiles)
                break;
            if (entry.fileName().startsWith(QLatin1Char('.')))
                continue;
            const QUrl url = QUrl::fromLocalFile(entry.filePath());
            if (entry.isSymLink())
                continue;
            if (entry.isDir()) {
                if (isAssistantPathAllowed(url, projectURL))
                    subfolders.append(entry.filePath());
                continue;
            }
            if (!entry.isFile() || !isAssistantPathAllowed(url, projectURL))
                continue;
            if (const auto relative = assistantRelativePath(url, projectURL))
                collected.append(*relative);
        }
        // Visit the subfolders in the order they were listed.
        std::reverse(subfolders.begin(), subfolders.end());
        folders.append(subfolders);
    }
    // Plain order of Unicode scalar values, upper case before lower case.
    QList<std::pair<QList<uint>, QString>> keyed;
    for (const QString &path : std::as_const(collected))
        keyed.append({path.toUcs4(), path});
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList sorted;
    for (const auto &entry : std::as_const(keyed))
        sorted.append(entry.second);
    return sorted;
}

// Each block passes the checks in turn, and the first that fails gives its refusal. A block ends
// up as a proposal, a refusal, or neither when it changes nothing.
EditBlocks editBlocks(const QString &reply, const QUrl &projectURL, const std::optional<QUrl> &currentFileURL,
                      const std::optional<QString> &currentEditorText, const QMap<QString, QString> &snapshots)
{
    // The closing fence must stand at the start of a line with only blanks after it, so a line
    // such as "```python" inside the content does not end the block. The newline before the fence
    // is not part of the captured text.
    static const QRegularExpression block(QStringLiteral("(?ms)^```quelbo-edit:([^\\n]+)\\n(.*?)\\n```[ \\t]*$"));
    if (!block.isValid())
        return {};
    QList<QRegularExpressionMatch> matches;
    for (auto it = block.globalMatch(reply); it.hasNext();)
        matches.append(it.next());
    if (matches.isEmpty())
        return {};
    // The empty path marks a refusal of the whole reply, which refusalSentence words differently.
    // The text names the number in maximumEditBlocks.
    if (matches.size() > maximumEditBlocks)
        return {{}, {{QString(), QStringLiteral("more than four files were proposed at once")}}};

    const QUrl project = quelboAssistantStandardizedURL(projectURL);
    const std::optional<QString> currentPath =
        currentFileURL ? std::optional<QString>(quelboAssistantStandardizedURL(*currentFileURL).toLocalFile()) : std::nullopt;
    EditBlocks blocks;
    QStringList seen;
    // Every block is checked, so the user and the model learn of each refusal.
    const auto refuse = [&blocks](const QString &path, const QString &reason) { blocks.refusals.append({path, reason}); };
    for (const QRegularExpressionMatch &match : std::as_const(matches)) {
        const QString path = QuelboAssistantText::trimmed(match.captured(1));
        if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || climbsOut(path)) {
            refuse(path, QStringLiteral("it is outside this project"));
            continue;
        }
        const QString target = joined(projectURL, path);
        // Compares the joined paths, so "src/a.py" and "src/./a.py" count as one file. A target is
        // noted before the later checks, so its second block is refused even if the first one was
        // too.
        if (seen.contains(target)) {
            refuse(path, QStringLiteral("another edit of this reply names the same file"));
            continue;
        }
        seen.append(target);
        const QUrl targetURL = QUrl::fromLocalFile(target);
        if (!isAssistantPathAllowed(targetURL, projectURL)) {
            // A link can lead out of the project; anything else inside is a blocked name.
            refuse(path, assistantRelativePath(targetURL, projectURL)
                             ? QStringLiteral("Quelbo keeps secrets, .git, virtual environments, dependencies, caches "
                                              "and build output from AI edits")
                             : QStringLiteral("it is outside this project"));
            continue;
        }
        if (!QFileInfo(QFileInfo(target).path()).isDir()) {
            refuse(path, QStringLiteral("its folder does not exist"));
            continue;
        }
        QString replacement = match.captured(2);
        if (replacement.isEmpty()) {
            refuse(path, QStringLiteral("the replacement is empty"));
            continue;
        }
        if (QuelboAssistantText::characterCount(replacement) > maximumReplacementCharacters) {
            refuse(path, QStringLiteral("the replacement is longer than 64000 characters"));
            continue;
        }
        QString original;
        // The open file needs no snapshot: the editor's text is the original, even where it
        // differs from the file on disk.
        if (currentPath && *currentPath == target && currentEditorText) {
            original = *currentEditorText;
        } else if (QFileInfo::exists(target)) {
            // An existing file is replaced only after the agent read it in this run.
            if (!snapshots.contains(path)) {
                refuse(path, QStringLiteral("it was not read in this session; read it before replacing it"));
                continue;
            }
            // The original is the text the agent read, not a fresh read. A target that does not
            // exist keeps an empty original.
            original = snapshots.value(path);
        }
        // The block's last newline was lost to the fence. With the original "x = 1\n", a body of
        // "x = 2" becomes "x = 2\n". This must precede the comparison below, or an unchanged file
        // would look edited.
        if (original.endsWith(QLatin1Char('\n')) && !replacement.endsWith(QLatin1Char('\n')))
            replacement += QLatin1Char('\n');
        if (replacement == original)
            continue;
        blocks.proposals.append({project, targetURL, original, replacement});
    }
    // All or nothing: a batch with a refused file is not proposed in part.
    if (!blocks.refusals.isEmpty())
        blocks.proposals.clear();
    return blocks;
}

QList<QuelboAssistantEditProposal> editProposals(const QString &reply, const QUrl &projectURL,
                                                 const std::optional<QUrl> &currentFileURL,
                                                 const std::optional<QString> &currentEditorText,
                                                 const QMap<QString, QString> &snapshots)
{
    // Drops the refusals: an empty list can mean no edits, unchanged files or a refused batch. Use
    // editBlocks where that matters.
    return editBlocks(reply, projectURL, currentFileURL, currentEditorText, snapshots).proposals;
}

QString refusalSentence(const EditRefusal &refusal)
{
    if (refusal.path.isEmpty())
        return QStringLiteral("No edit was proposed: ") + refusal.reason + QLatin1Char('.');
    return QStringLiteral("The edit of \u201c") + refusal.path + QStringLiteral("\u201d was refused: ") + refusal.reason +
           QLatin1Char('.');
}

QString strippingAgentBlocks(const QString &reply)
{
    const qsizetype tool = reply.indexOf(QStringLiteral("```quelbo-tool"));
    const qsizetype edit = reply.indexOf(QStringLiteral("```quelbo-edit:"));
    qsizetype cut = -1;
    // A missing marker is -1, so min is right only when both are present. With the tool at -1 and
    // the edit at 40, max gives 40; with both at -1 it stays -1 and the whole reply is kept.
    if (tool >= 0 && edit >= 0)
        cut = std::min(tool, edit);
    else
        cut = std::max(tool, edit);
    return QuelboAssistantText::trimmed(cut >= 0 ? reply.left(cut) : reply);
}

} // namespace QuelboAssistantAgentFileService
