/*
 * Works out how to launch a project from its scanned structure. detectedEntryPointConfiguration
 * fills in the script, folder and environment, then walks an ordered list of cases and takes the
 * first that fits. For FastAPI, Flask and Celery it needs applicationReference, which joins the
 * dotted name from moduleName to the variable found by searching the source text; no Python code
 * is run. All functions here are static and work from their arguments and the files on disk, so
 * they can be called on a worker thread.
 */
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// What is needed to find an application object in source text: the class name for a quick test,
// and two patterns that each capture the variable name in group 1.
struct FrameworkPatterns {
    QString word;
    QRegularExpression annotated;
    QRegularExpression plain;
};

// The patterns are compiled on first use and then shared. The language runs the initialisation of
// a local static once even when several threads arrive together.
const FrameworkPatterns &patternsFor(QuelboProjectStore::ApplicationFramework framework)
{
    auto make = [](const QString &word, const QString &module) {
        // The module prefix is optional, so both FastAPI(...) and fastapi.FastAPI(...) match. In
        // the annotated pattern the same text fills both places, as in "app: FastAPI = FastAPI(".
        const QString qualified = QStringLiteral("(?:%1\\.)?%2").arg(module, word);
        return FrameworkPatterns{
            word,
            QRegularExpression(QStringLiteral("(?m)^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*:\\s*%1\\s*=\\s*%1\\s*\\(")
                                   .arg(qualified)),
            QRegularExpression(QStringLiteral("(?m)^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*%1\\s*\\(").arg(qualified))};
    };
    static const FrameworkPatterns fastAPI = make(QStringLiteral("FastAPI"), QStringLiteral("fastapi"));
    static const FrameworkPatterns flask = make(QStringLiteral("Flask"), QStringLiteral("flask"));
    static const FrameworkPatterns celery = make(QStringLiteral("Celery"), QStringLiteral("celery"));
    switch (framework) {
    case QuelboProjectStore::ApplicationFramework::fastAPI:
        return fastAPI;
    case QuelboProjectStore::ApplicationFramework::flask:
        return flask;
    case QuelboProjectStore::ApplicationFramework::celery:
        break;
    }
    return celery;
}

// Accepts ASCII letters, digits and underscores only, with no digit in front. A Python name with
// other letters is turned down.
bool isIdentifier(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(text).hasMatch();
}

} // namespace

// Maps a path to the name Python imports it by: "shop/api/main.py" becomes "shop.api.main". A
// folder or file that is no identifier, such as "my-shop", gives no name at all.
std::optional<QString> QuelboProjectStore::moduleNameForRelativePath(const QString &relativePath)
{
    if (!relativePath.endsWith(QStringLiteral(".py")))
        return std::nullopt;
    QStringList pieces = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    // Removes ".py" from the file part only; the suffix was checked above.
    pieces.last().chop(3);
    // A package is imported by its folder, so "shop/__init__.py" becomes "shop". An __init__.py
    // directly in the base folder leaves nothing and has no name.
    pieces.removeIf([](const QString &p) { return p.isEmpty() || p == QStringLiteral("__init__"); });
    if (pieces.isEmpty())
        return std::nullopt;
    for (const QString &p : pieces)
        if (!isIdentifier(p))
            return std::nullopt;
    return pieces.join(QLatin1Char('.'));
}

std::optional<QString> QuelboProjectStore::moduleName(const QString &filePath, const QString &root,
                                                      const std::optional<QString> &sourcePath)
{
    // The source folder goes first because detectedEnvironmentVariables puts it first on the
    // import path. With source /p/src, the file /p/src/shop/main.py is "shop.main"; measured from
    // the root /p it would be "src.shop.main". The root is the fallback for files outside the
    // source folder or without a valid name there.
    if (sourcePath) {
        if (auto relative = projectRelativePath(filePath, QDir::cleanPath(*sourcePath)))
            if (auto name = moduleNameForRelativePath(*relative))
                return name;
    }
    const auto relative = projectRelativePath(filePath, root);
    if (!relative)
        return std::nullopt;
    return moduleNameForRelativePath(*relative);
}

// Builds the "module:variable" form that the launch commands take: "api = FastAPI()" in
// /p/shop/main.py with root /p gives "shop.main:api".
std::optional<QString> QuelboProjectStore::applicationReference(const QString &filePath, const QString &root,
                                                                const std::optional<QString> &sourcePath,
                                                                ApplicationFramework framework)
{
    const auto module = moduleName(filePath, root, sourcePath);
    if (!module)
        return std::nullopt;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const QString text = QString::fromUtf8(bytes);
    // Decoding replaces invalid bytes, so text that does not encode back to the same bytes was not
    // valid UTF-8 and is not searched.
    if (text.toUtf8() != bytes)
        return std::nullopt;
    const auto &patterns = patternsFor(framework);
    // A plain search spares both patterns the files that never mention the class.
    if (!text.contains(patterns.word))
        return std::nullopt;
    // The annotated form is tried over the whole file before the plain one, so it wins even when a
    // plain assignment stands earlier. Within one form the first match counts.
    for (const auto *pattern : {&patterns.annotated, &patterns.plain}) {
        const auto match = pattern->match(text);
        if (match.hasMatch())
            return *module + QLatin1Char(':') + match.captured(1);
    }
    return std::nullopt;
}

QMap<QString, QString> QuelboProjectStore::detectedEnvironmentVariables(const QString &root,
                                                                       const std::optional<QString> &sourcePath)
{
    if (!sourcePath)
        return {};
    const QString source = QDir::cleanPath(*sourcePath);
    const QString base = QDir::cleanPath(root);
    // The variable is set only for a source folder strictly below the root. When both are the same
    // folder, or the source lies elsewhere, the environment stays empty.
    if (!QuelboPathContainment::isInside(source, base, QuelboPathContainment::Mode::strictlyInside))
        return {};
    // The source folder leads, matching the order in moduleName: root /p and source /p/src give
    // "/p/src:/p".
    return {{QStringLiteral("PYTHONPATH"), source + QLatin1Char(':') + base}};
}

std::optional<QuelboRunConfiguration>
QuelboProjectStore::detectedEntryPointConfiguration(const std::optional<QString> &root,
                                                    const QuelboProjectStructure *structure)
{
    if (!root || !structure || !structure->entryPointPath)
        return std::nullopt;
    const QString entry = QDir::cleanPath(*structure->entryPointPath);
    const QString fileName = entry.section(QLatin1Char('/'), -1);
    const QStringList &frameworks = structure->frameworkNames;
    const auto &sourcePath = structure->sourcePath;

    QuelboRunConfiguration c;
    // The identifier is the same for every detection, which lets withDetectedEntryPoint notice
    // that the list already holds one.
    c.id = detectedEntryPointID;
    c.scriptPath = entry;
    c.scriptRelativePath = projectRelativePath(entry, root);
    c.workingDirectoryPath = QDir::cleanPath(*root);
    c.environmentVariables = detectedEnvironmentVariables(*root, sourcePath);

    // Django is recognised by manage.py as well as by the framework, so another entry file in a
    // Django project goes on to the cases below.
    const bool django = fileName == QStringLiteral("manage.py") && frameworks.contains(QStringLiteral("Django"));
    const bool streamlit = !django && frameworks.contains(QStringLiteral("Streamlit"));
    if (django) {
        c.name = QStringLiteral("Django server");
        c.arguments = {QStringLiteral("runserver")};
        return c;
    }
    if (streamlit) {
        c.name = QStringLiteral("Streamlit app");
        c.moduleName = QStringLiteral("streamlit");
        return c;
    }
    // From here on a framework name is not enough: when no application object is found in the
    // entry file, control falls through to the next case. The configuration is changed only after
    // a reference is found, so a failed attempt leaves nothing behind.
    if (frameworks.contains(QStringLiteral("FastAPI"))) {
        if (auto reference = applicationReference(entry, *root, sourcePath, ApplicationFramework::fastAPI)) {
            c.name = QStringLiteral("FastAPI app");
            c.moduleName = QStringLiteral("uvicorn");
            c.arguments = {*reference};
            return c;
        }
    }
    if (frameworks.contains(QStringLiteral("Flask"))) {
        if (auto reference = applicationReference(entry, *root, sourcePath, ApplicationFramework::flask)) {
            c.name = QStringLiteral("Flask app");
            c.moduleName = QStringLiteral("flask");
            c.arguments = {QStringLiteral("--app"), *reference, QStringLiteral("run")};
            return c;
        }
    }
    if (frameworks.contains(QStringLiteral("Celery"))) {
        if (auto reference = applicationReference(entry, *root, sourcePath, ApplicationFramework::celery)) {
            c.name = QStringLiteral("Celery worker");
            c.moduleName = QStringLiteral("celery");
            c.arguments = {QStringLiteral("-A"), *reference, QStringLiteral("worker"), QStringLiteral("--loglevel=info")};
            return c;
        }
    }
    // A package's __main__.py is what `python -m package` runs; as a script
    // its folder would lead the import path, and a module of the package
    // named like one of the standard library (logging.py) would hide it.
    if (fileName == QStringLiteral("__main__.py")) {
        const auto module = moduleName(entry, *root, sourcePath);
        // The leading dot demands a package: "shop.__main__" passes and yields "shop", while a
        // __main__.py directly in the base folder is named just "__main__" and stays a script.
        if (module && module->endsWith(QStringLiteral(".__main__"))) {
            c.moduleName = module->chopped(int(QStringLiteral(".__main__").size()));
            c.name = QStringLiteral("python -m ") + *c.moduleName;
            return c;
        }
    }
    // The remaining cases choose only a display name; the file runs as a script either way. app.py
    // and main.py are in both lists, so the order of the tests decides when a project uses several
    // of these frameworks.
    static const QStringList commandLineNames = {QStringLiteral("cli.py"), QStringLiteral("main.py"),
                                                 QStringLiteral("app.py")};
    static const QStringList dashboardNames = {QStringLiteral("app.py"), QStringLiteral("main.py"),
                                               QStringLiteral("run.py"), QStringLiteral("server.py")};
    if (commandLineNames.contains(fileName) && frameworks.contains(QStringLiteral("Typer CLI")))
        c.name = QStringLiteral("Typer CLI");
    else if (commandLineNames.contains(fileName) && frameworks.contains(QStringLiteral("Click CLI")))
        c.name = QStringLiteral("Click CLI");
    else if (dashboardNames.contains(fileName) && frameworks.contains(QStringLiteral("Gradio")))
        c.name = QStringLiteral("Gradio app");
    else if (dashboardNames.contains(fileName) && frameworks.contains(QStringLiteral("Dash")))
        c.name = QStringLiteral("Dash app");
    else
        c.name = c.scriptRelativePath.value_or(fileName);
    return c;
}
