/*
 * Keeps the recent projects with a one-line description read from each pyproject.toml, filters
 * them by a query, and creates new projects. The store's changed signal drives reload, which
 * rebuilds the list and the descriptions together; the filtered views are worked out from them on
 * each call. Creating a project asks for a folder, writes the starter files, decides on trust and
 * then opens it. Opening, the folder panel and the failure alert go through callables, so the
 * model itself shows no dialog.
 */
#include "QuelboProjectLauncherModel.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "libs/platform/QuelboAtomicFile.h"
#include "libs/platform/QuelboProjectTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

bool isHorizontalSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimHorizontal(const QString &text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && isHorizontalSpace(text.at(start)))
        ++start;
    while (end > start && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The range 0x0A to 0x0D takes in line feed, vertical tab, form feed and carriage return; the rest
// are next line and the Unicode line and paragraph separators.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// "\r\n" counts as two breaks and leaves an empty line between them, which the description scan
// passes over because it holds no "=". Empty text gives one empty line.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text.at(i))) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

// Trailing slashes would leave fileName empty, so "/work/demo//" is first cut to "/work/demo" and
// gives "demo". The root stays "/" and has an empty name.
QString folderName(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return QFileInfo(trimmed).fileName();
}

} // namespace

QuelboProjectLauncherModel::QuelboProjectLauncherModel(OpenAction openProjectAction, RemoveAction removeProjectAction,
                                                       ChooseAction chooseProject, QuelboRecentProjectStore &store,
                                                       QObject *parent)
    : QObject(parent)
    , store_(store)
    , openProjectAction_(std::move(openProjectAction))
    , removeProjectAction_(std::move(removeProjectAction))
    , chooseProject_(std::move(chooseProject))
{
    connect(&store_, &QuelboRecentProjectStore::changed, this, &QuelboProjectLauncherModel::reload);
    // Fills the list before the constructor returns; later refreshes come through the connection
    // above.
    reload();
}

void QuelboProjectLauncherModel::setQuery(const QString &query)
{
    if (query == query_)
        return;
    // The query is kept as typed and trimmed where it is used. Nothing is read from disk again:
    // the views filter what reload has already gathered.
    query_ = query;
    Q_EMIT changed();
}

void QuelboProjectLauncherModel::reload()
{
    projects_ = store_.recentProjects();
    // Built aside and moved in whole, so a description does not linger once its project has left
    // the list or its file can no longer be read.
    QHash<QString, QString> summaries;
    for (const QuelboRecentProject &project : std::as_const(projects_)) {
        if (auto description = projectDescription(project.url))
            summaries.insert(project.bookmarkID, *description);
        else
            summaries.remove(project.bookmarkID);
    }
    summaries_ = std::move(summaries);
    Q_EMIT changed();
}

void QuelboProjectLauncherModel::openProject(const QString &folderPath)
{
    // Opening makes the project's package folder, which would bring a
    // deleted project folder back, empty.
    if (!QFileInfo(folderPath).isDir()) {
        reload();
        return;
    }
    openProjectAction_(folderPath);
}

QList<QuelboRecentProject> QuelboProjectLauncherModel::filteredProjects() const
{
    const QString needle = query_.trimmed();
    if (needle.isEmpty())
        return projects_;
    QList<QuelboRecentProject> matches;
    for (const QuelboRecentProject &project : projects_) {
        // A project without a description has no entry here, and can still match by its name or
        // path.
        const auto summary = summaries_.constFind(project.bookmarkID);
        if (folderName(project.url).contains(needle, Qt::CaseInsensitive) || project.url.contains(needle, Qt::CaseInsensitive)
            || (summary != summaries_.constEnd() && summary->contains(needle, Qt::CaseInsensitive)))
            matches.append(project);
    }
    return matches;
}

QList<QuelboRecentProject> QuelboProjectLauncherModel::visibleProjects() const
{
    // The row limit applies to the unfiltered list alone, so a search also reaches projects beyond
    // it. first() must not be asked for more rows than there are, hence the size test.
    if (!query_.trimmed().isEmpty())
        return filteredProjects();
    return projects_.size() > maximumRecentRows ? projects_.first(maximumRecentRows) : projects_;
}

std::optional<QString> QuelboProjectLauncherModel::summary(const QuelboRecentProject &project) const
{
    const auto found = summaries_.constFind(project.bookmarkID);
    return found == summaries_.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

std::optional<QString> QuelboProjectLauncherModel::projectDescription(const QString &folderPath)
{
    QFile file(QDir(folderPath).filePath(QStringLiteral("pyproject.toml")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The result must be a QString, not auto: decode() returns a lazy object, and hasError() tells
    // nothing until that has been converted. Being stateless, the decoder counts a character cut
    // off at the end of the file as an error instead of waiting for more bytes.
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return projectDescriptionInText(text);
}

// A line scan, not a TOML parser. Keys count only while the last header line was exactly
// "[project]"; "[project.urls]" or another table switches the scan off until "[project]" comes
// again.
std::optional<QString> QuelboProjectLauncherModel::projectDescriptionInText(const QString &text)
{
    bool inProject = false;
    for (const QString &raw : splitLines(text)) {
        const QString line = trimHorizontal(raw);
        if (line.startsWith(u'[')) {
            inProject = line == QStringLiteral("[project]");
            continue;
        }
        if (!inProject)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || trimHorizontal(line.left(equals)) != QStringLiteral("description"))
            continue;
        const QString value = trimHorizontal(line.mid(equals + 1));
        // For description = "Draws maps" the "=" is at index 12 and the value has 12 characters
        // with its quotes, so mid(1, 10) gives Draws maps. An empty "" has size 2 and counts as no
        // description, as does a value in single quotes. Escapes are returned as written.
        if (value.size() > 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            return value.mid(1, value.size() - 2);
    }
    return std::nullopt;
}

// ---- New project -----------------------------------------------------------

QString QuelboProjectLauncherModel::pyprojectName(const QString &folderName)
{
    QString replaced;
    // Goes by code points, so a character outside the 16-bit range is judged whole and becomes one
    // hyphen, not two. "My App (2)" turns into "My-App--2-", then "my-app--2" once lowered and
    // trimmed; runs of hyphens inside stay.
    for (const char32_t scalar : folderName.toUcs4()) {
        const QChar::Category category = QChar::category(scalar);
        const bool kept = (category >= QChar::Mark_NonSpacing && category <= QChar::Number_Other)
            || (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other) || scalar == U'-' || scalar == U'_';
        if (kept)
            replaced.append(QString::fromUcs4(&scalar, 1));
        else
            replaced.append(u'-');
    }
    QString name = replaced.toLower();
    qsizetype start = 0, end = name.size();
    while (start < end && (name.at(start) == u'-' || name.at(start) == u'_'))
        ++start;
    while (end > start && (name.at(end - 1) == u'-' || name.at(end - 1) == u'_'))
        --end;
    name = name.mid(start, end - start);
    // An empty name is not a valid project name for any packaging tool.
    return name.isEmpty() ? QStringLiteral("python-project") : name;
}

QString QuelboProjectLauncherModel::mainFileText()
{
    return QStringLiteral("\"\"\"Your first Quelbo project.\"\"\"\n"
                          "\n"
                          "def main() -> None:\n"
                          "    print(\"Hello from Quelbo!\")\n"
                          "\n"
                          "\n"
                          "if __name__ == \"__main__\":\n"
                          "    main()");
}

// The name is put between quotes without escaping, so it must hold no quote, backslash or line
// break. pyprojectName ensures that by keeping just letters, marks, numbers, "-" and "_".
QString QuelboProjectLauncherModel::pyprojectText(const QString &projectName)
{
    return QStringLiteral("[project]\n"
                          "name = \"%1\"\n"
                          "version = \"0.1.0\"\n"
                          "requires-python = \">=3.11\"\n"
                          "dependencies = []")
        .arg(projectName);
}

std::expected<void, QString> QuelboProjectLauncherModel::writeNewProject(const QString &folderPath)
{
    // Only a folder Quelbo makes (or one still empty) holds nothing but what
    // Quelbo writes, and only that one is trusted as it is made: an existing
    // folder with content (a download, a clone) keeps asking first.
    const QDir before(folderPath);
    // Has to be worked out before mkpath and the writes, after which the folder exists and is no
    // longer empty. Hidden entries count as content, so a folder holding nothing but ".git" is not
    // trusted here.
    const bool madeByQuelbo = !before.exists() || before.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!QDir().mkpath(folderPath))
        return std::unexpected(QStringLiteral("The folder “%1” could not be created.").arg(folderPath));
    const QDir folder(folderPath);
    const auto writeIfMissing = [&folder](const QString &name, const QString &text) -> std::expected<void, QString> {
        const QString path = folder.filePath(name);
        // An existing file is the user's work; only missing files are written.
        if (QFileInfo::exists(path))
            return {};
        if (auto written = QuelboAtomicFile::writeAtomically(path, text.toUtf8()); !written)
            return std::unexpected(QStringLiteral("“%1” could not be written: %2").arg(path, written.error()));
        return {};
    };
    if (auto written = writeIfMissing(QStringLiteral("main.py"), mainFileText()); !written)
        return written;
    if (auto written = writeIfMissing(QStringLiteral("pyproject.toml"), pyprojectText(pyprojectName(folderName(folderPath)))); !written)
        return written;
    if (!madeByQuelbo)
        return {};
    // Trust comes last, so a failed write returns before it is granted.
    if (auto trusted = QuelboProjectTrust::trust(folderPath); !trusted)
        return std::unexpected(QStringLiteral("The new project could not be trusted: %1").arg(trusted.error()));
    return {};
}

QString QuelboProjectLauncherModel::proposedProjectsFolder()
{
    // Made when missing, so the dialog opens in it and not at its parent.
    if (const auto projects = QuelboAppFolders::userProjectsFolderURL()) {
        const QString folder = QDir::cleanPath(projects->toLocalFile());
        if (QDir().mkpath(folder))
            return folder;
    }
    // Reached when there is no projects folder or it could not be made; the panel still gets a
    // place to start in.
    return QDir::homePath();
}

void QuelboProjectLauncherModel::createNewPythonProject()
{
    if (!newProjectPanel)
        return;
    const QString chosen = newProjectPanel(proposedProjectsFolder());
    // An empty path means no folder was chosen, which ends quietly and is not reported as a
    // failure.
    if (chosen.isEmpty())
        return;
    if (auto written = writeNewProject(chosen); !written) {
        if (failureAlert)
            failureAlert(QStringLiteral("Quelbo could not create the project."), written.error());
        return;
    }
    // Reached only after writeNewProject succeeded, so the folder exists and the check in
    // openProject is not needed.
    openProjectAction_(chosen);
}
