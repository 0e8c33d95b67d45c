/*
 * Reads the rule file once, then settles for each project whether its own configuration or a
 * generated one applies. load() is what fills an object; its methods are const and leave the rule
 * as it was read. commandLine() asks projectConfiguresChecker() first and has
 * limitedConfiguration() written to disk only when the answer is no. The project's files are
 * looked at again in each call, so a configuration added later counts from the next call on.
 */
#include "QuelboCheckerScope.h"

#include "libs/platform/QuelboAtomicFile.h"
#include "libs/platform/QuelboRegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Items that are not strings are skipped; a value that is absent or no array gives an empty list.
QStringList texts(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        if (item.isString())
            list.append(item.toString());
    return list;
}

} // namespace

std::expected<QuelboCheckerScope, QString> QuelboCheckerScope::load(const QString &rulePath)
{
    const auto bytes = QuelboRegularFile::readAll(rulePath);
    if (!bytes)
        return std::unexpected(QStringLiteral("The checker's limits could not be read (%1): %2").arg(rulePath, bytes.error()));
    QJsonParseError parseError;
    const QJsonObject rule = QJsonDocument::fromJson(*bytes, &parseError).object();
    const QJsonObject limits = rule.value(QLatin1String("limits")).toObject();
    // The lookups above may run on a failed parse, as they then yield empty objects. Missing or
    // empty limits are an error, but a missing "projectConfiguration" is not: both lists stay
    // empty and no project counts as configuring the checker.
    if (parseError.error != QJsonParseError::NoError || limits.isEmpty())
        return std::unexpected(QStringLiteral("The checker's limits (%1) are not valid.").arg(rulePath));
    QuelboCheckerScope scope;
    const QJsonObject configuration = rule.value(QLatin1String("projectConfiguration")).toObject();
    scope.configurationFiles_ = texts(configuration.value(QLatin1String("files")));
    scope.pyprojectTables_ = texts(configuration.value(QLatin1String("pyprojectTables")));
    scope.limits_ = limits;
    return scope;
}

bool QuelboCheckerScope::projectConfiguresChecker(const QString &projectPath) const
{
    const QDir project(projectPath);
    for (const QString &name : configurationFiles_)
        if (QFileInfo(project.filePath(name)).isFile())
            return true;
    QFile pyproject(project.filePath(QStringLiteral("pyproject.toml")));
    // The size of a missing file is 0, so a missing and an empty pyproject.toml both end here.
    if (pyproject.size() == 0 || !pyproject.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(pyproject.readAll());
    // The table itself or one of its sub-tables, as the checker reads them.
    for (const QString &table : pyprojectTables_) {
        // For the table "tool.pyright" this matches "[tool.pyright]" and "[tool.pyright.x]" but
        // not "[tool.pyrightx]", since only a dot or the closing bracket may follow the name.
        // Escaping keeps the dots in the name literal, and the multiline option lets ^ match at
        // every line.
        const QRegularExpression header(QStringLiteral("^\\s*\\[%1(\\.[^\\]]*)?\\]").arg(QRegularExpression::escape(table)),
                                        QRegularExpression::MultilineOption);
        if (header.match(text).hasMatch())
            return true;
    }
    return false;
}

QByteArray QuelboCheckerScope::limitedConfiguration(const QString &projectPath, const QString &configurationFolder) const
{
    const QString project = QDir::cleanPath(QFileInfo(projectPath).absoluteFilePath());
    // A copy, so limits_ stays as loaded. Each insert below replaces a value of the same name from
    // the rule.
    QJsonObject configuration = limits_;
    // The checker roots a configuration at its own folder; imports of the
    // project's modules resolve from the project.
    configuration.insert(QStringLiteral("executionEnvironments"),
                         QJsonArray{QJsonObject{{QStringLiteral("root"), project}}});
    // Exclusions must be relative to the configuration's folder; these are
    // the ones the checker applies to a project of its own.
    const QString relative = QDir(configurationFolder).relativeFilePath(project);
    QJsonArray exclude;
    for (const char *pattern : {"/**/node_modules", "/**/__pycache__", "/**/.*"})
        exclude.append(relative + QLatin1String(pattern));
    configuration.insert(QStringLiteral("exclude"), exclude);
    // The checker searches a project's `src` folder when it is no package itself.
    const QDir source(QDir(project).filePath(QStringLiteral("src")));
    if (source.exists() && !QFileInfo::exists(source.filePath(QStringLiteral("__init__.py"))))
        configuration.insert(QStringLiteral("extraPaths"), QJsonArray{source.path()});
    return QJsonDocument(configuration).toJson(QJsonDocument::Indented);
}

std::expected<QStringList, QString> QuelboCheckerScope::commandLine(const QString &projectPath,
                                                                     const QString &scratchFolder) const
{
    // An empty list is a success that means "add no arguments"; failures come back as the error
    // text.
    if (projectConfiguresChecker(projectPath))
        return QStringList{};
    const QString file = QDir(scratchFolder).filePath(QStringLiteral("pyrightconfig.json"));
    if (auto written = QuelboAtomicFile::writeAtomically(file, limitedConfiguration(projectPath, scratchFolder)); !written)
        return std::unexpected(QStringLiteral("The checker's configuration could not be written: ") + written.error());
    return QStringList{QStringLiteral("-p"), file};
}
