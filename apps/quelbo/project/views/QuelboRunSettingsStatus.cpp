/*
 * Turns the raw text of a settings field into a short value, a tone and a help sentence. The
 * functions keep no state, so they can be called again on every change of the text;
 * QuelboProjectTaskSettingsView::refresh() does so for the task arguments. Each tests in a fixed
 * order and returns at the first match, so a text with several problems reports one at a time.
 * Parsing and path checks are left to the helpers that these functions call.
 */
#include "QuelboRunSettingsStatus.h"

#include "apps/quelbo/project/QuelboRunArgumentsValidation.h"
#include "apps/quelbo/project/QuelboRunConfiguration.h"
#include "apps/quelbo/project/QuelboRunEnvironmentText.h"
#include "apps/quelbo/project/QuelboRunPathChecks.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// Gives "1 argument" but "0 arguments" and "3 arguments"; the word has to form its plural with a
// plain s.
QString counted(qsizetype count, const char *word)
{
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(word) + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QuelboRunSettingsStatus QuelboRunSettingsStatus::script(const QString &text, const std::optional<QString> &projectRoot)
{
    // Text made only of blanks counts as empty and means the active editor's file, which is a
    // valid choice and not an error.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {QStringLiteral("Current editor"), QuelboSettingsTone::secondary,
                QStringLiteral("When the script is empty, Run uses the file open in the active editor.")};
    const auto path = resolvedProjectEntry(trimmed, projectRoot);
    // The empty fallback only lets the QFileInfo be built; the next condition tests the missing
    // path first, and a folder counts as missing too.
    const QFileInfo info(path.value_or(QString()));
    if (!path || !info.exists() || info.isDir())
        return {QStringLiteral("Missing"), QuelboSettingsTone::red, QStringLiteral("Choose an existing Python script.")};
    // Only the part after the last dot counts, in any case: MAIN.PY and a.b.py are ready, while
    // main.pyw is not. The help then shows the resolved path, so the user sees which file a
    // relative entry means.
    if (info.suffix().toLower() == QStringLiteral("py"))
        return {QStringLiteral("Ready"), QuelboSettingsTone::green, *path};
    return {QStringLiteral("Not a Python script"), QuelboSettingsTone::red, QStringLiteral("Run, Debug and Python Console require a .py file.")};
}

QuelboRunSettingsStatus QuelboRunSettingsStatus::module(const QString &moduleText, const QString &argumentsText)
{
    const QString module = moduleText.trimmed();
    if (module.isEmpty())
        return {QStringLiteral("Missing"), QuelboSettingsTone::red, QStringLiteral("Enter the module to run, such as flask or package.module.")};
    if (!isPythonModuleName(module))
        return {QStringLiteral("Not a module name"), QuelboSettingsTone::red,
                QStringLiteral("A module name is Python identifiers joined by dots, such as flask or package.module.")};
    // A temporary configuration, never stored, lets targetText() write the command shown. Quoting
    // problems in the arguments are not reported here; arguments() does that for their own field.
    QuelboRunConfiguration runs;
    runs.moduleName = module;
    runs.arguments = QuelboRunArgumentsValidation::parse(argumentsText).arguments;
    return {runs.targetText(), QuelboSettingsTone::green,
            QStringLiteral("Run and Debug start this command in the project interpreter.")};
}

QuelboRunSettingsStatus QuelboRunSettingsStatus::directory(const QString &text, const std::optional<QString> &projectRoot,
                                                           const QString &emptyValue, const QString &emptyHelp)
{
    // The status decides the wording. The caller supplies the text for the empty case, since what
    // an empty directory means depends on the field.
    const auto check = validatedWorkingDirectory(text, projectRoot);
    switch (check.status) {
    case QuelboWorkingDirectoryStatus::usesProjectFolder:
        return {emptyValue, QuelboSettingsTone::secondary, emptyHelp};
    case QuelboWorkingDirectoryStatus::valid:
        return {QStringLiteral("Ready"), QuelboSettingsTone::green, check.resolvedPath};
    case QuelboWorkingDirectoryStatus::noProjectFolder:
        return {QStringLiteral("No project folder"), QuelboSettingsTone::red, QStringLiteral("Open a project folder or choose a directory.")};
    case QuelboWorkingDirectoryStatus::missing:
        return {QStringLiteral("Missing"), QuelboSettingsTone::red, check.resolvedPath + QStringLiteral(" does not exist.")};
    case QuelboWorkingDirectoryStatus::notDirectory:
        return {QStringLiteral("Not a directory"), QuelboSettingsTone::red,
                check.resolvedPath + QStringLiteral(" exists but is not a directory.")};
    }
    // Reached only for a value outside the cases above. With no default label, compilers can warn
    // when a new status is left unhandled.
    return {};
}

QuelboRunSettingsStatus QuelboRunSettingsStatus::arguments(const QString &text)
{
    // Errors come before the count, because the parse result may hold arguments even when the text
    // is invalid. An open quote is reported before a NUL character.
    const auto parsed = QuelboRunArgumentsValidation::parse(text);
    if (parsed.unterminatedQuote)
        return {QStringLiteral("Invalid"), QuelboSettingsTone::red,
                QStringLiteral("Fix the unterminated ") + *parsed.unterminatedQuote + QStringLiteral(" in run arguments before saving.")};
    if (parsed.containsNul)
        return {QStringLiteral("Invalid"), QuelboSettingsTone::red,
                QStringLiteral("Remove the NUL character from run arguments before saving.")};
    if (!parsed.arguments.isEmpty())
        return {counted(parsed.arguments.size(), "argument"), QuelboSettingsTone::green,
                QStringLiteral("Arguments will be saved using shell-style quote parsing.")};
    return {QStringLiteral("None"), QuelboSettingsTone::secondary, QStringLiteral("No extra arguments will be saved for this run configuration.")};
}

QuelboRunSettingsStatus QuelboRunSettingsStatus::environment(const QString &text)
{
    const auto parsed = parseEnvironmentText(text);
    if (!parsed.invalidLines.isEmpty()) {
        QStringList numbers;
        for (int line : parsed.invalidLines)
            numbers << QString::number(line);
        return {QStringLiteral("Invalid"), QuelboSettingsTone::red,
                QStringLiteral("Fix invalid environment variable entries on line") +
                    (parsed.invalidLines.size() == 1 ? QString() : QStringLiteral("s")) + QLatin1Char(' ') +
                    numbers.join(QStringLiteral(", ")) + QStringLiteral(". Use KEY=value.")};
    }
    if (!parsed.variables.isEmpty())
        return {counted(parsed.variables.size(), "variable"), QuelboSettingsTone::green,
                QStringLiteral("Environment variables will be saved as KEY=value entries.")};
    return {QStringLiteral("None"), QuelboSettingsTone::secondary,
            QStringLiteral("No environment variables will be saved for this run configuration.")};
}

QuelboRunSettingsStatus QuelboRunSettingsStatus::taskArguments(QuelboProjectTask task, const QString &text)
{
    // Follows the same order of tests as arguments(), but names the task in its messages: the
    // short label in errors, the long one for what will run. A valid text stays in the secondary
    // tone, and an empty one for mypy gives "Default" with "Mypy Check will use its default
    // arguments."
    const auto labels = QuelboProjectTaskLabels::of(task);
    const auto parsed = QuelboRunArgumentsValidation::parse(text);
    if (parsed.unterminatedQuote)
        return {QStringLiteral("Invalid"), QuelboSettingsTone::red,
                QStringLiteral("Fix the unterminated ") + *parsed.unterminatedQuote + QStringLiteral(" in ") + labels.shortLabel +
                    QStringLiteral(" arguments before saving.")};
    if (parsed.containsNul)
        return {QStringLiteral("Invalid"), QuelboSettingsTone::red,
                QStringLiteral("Remove the NUL character from ") + labels.shortLabel + QStringLiteral(" arguments before saving.")};
    if (!parsed.arguments.isEmpty())
        return {counted(parsed.arguments.size(), "argument"), QuelboSettingsTone::secondary,
                labels.longLabel + QStringLiteral(" will use these extra shell-style arguments.")};
    return {QStringLiteral("Default"), QuelboSettingsTone::secondary, labels.longLabel + QStringLiteral(" will use its default arguments.")};
}

// The initialisers are positional: short label, long label, placeholder. The placeholder is only a
// hint shown in the empty field; it never enters the state, so it is not passed as arguments.
QuelboProjectTaskLabels QuelboProjectTaskLabels::of(QuelboProjectTask task)
{
    switch (task) {
    case QuelboProjectTask::compile:
        return {QStringLiteral("Build"), QStringLiteral("Compile Project"), QStringLiteral("src tests")};
    case QuelboProjectTask::test:
        return {QStringLiteral("Test"), QStringLiteral("Run Tests"), QStringLiteral("tests -q")};
    case QuelboProjectTask::ruff:
        return {QStringLiteral("Ruff"), QStringLiteral("Ruff Check"), QStringLiteral("src tests")};
    case QuelboProjectTask::mypy:
        return {QStringLiteral("Mypy"), QStringLiteral("Mypy Check"), QStringLiteral("src --strict")};
    case QuelboProjectTask::analyze:
        return {QStringLiteral("Analyze"), QStringLiteral("Analyze Project"), QStringLiteral(".")};
    // The empty placeholder leaves this task's field without an example.
    case QuelboProjectTask::package:
        return {QStringLiteral("Package"), QStringLiteral("Build Package"), QString()};
    }
    return {};
}
