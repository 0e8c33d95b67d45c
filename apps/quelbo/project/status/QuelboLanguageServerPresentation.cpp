/*
 * Puts the state of project language analysis into words. languageServerReadiness chooses the
 * state, a first switch maps it to the short texts and symbol, and a second switch adds the advice
 * that fits it to the help. Between the two, the help says where analysis runs, which depends on
 * whether the Helper is available and on the interpreter mode. The disabled and no-project states
 * end early with a shorter help.
 */
#include "QuelboLanguageServerPresentation.h"

#include "QuelboProjectSnapshotFacts.h"

#include "apps/quelbo/project/QuelboProjectSnapshot.h"

#include <QStringList>

QuelboLanguageServerPresentation::QuelboLanguageServerPresentation(const QuelboProjectSnapshot &snapshot,
                                                                   const QuelboToolchainFacts &toolchain)
{
    using R = QuelboProjectLanguageServerReadiness;
    // The state is decided in one shared place, so these texts agree with other callers that pass
    // the same snapshot and toolchain.
    readiness = QuelboProjectSnapshotFacts::languageServerReadiness(snapshot, toolchain);
    struct Row {
        const char *overview;
        const char *badge;
        const char *symbol;
    };
    // The row starts with null pointers, which QString::fromUtf8 turns into null strings, so a
    // state without a case would give empty texts instead of reading uninitialised pointers.
    Row row{};
    switch (readiness) {
    case R::disabled:
        row = {"Disabled", "LSP Off", "magnifyingglass"};
        break;
    case R::noProject:
        row = {"No Project", "LSP No Project", "magnifyingglass"};
        break;
    case R::helperRequired:
        row = {"Needs Helper", "LSP Helper", "exclamationmark.triangle"};
        break;
    case R::interpreterIssue:
        row = {"Interpreter issue", "LSP Issue", "exclamationmark.triangle"};
        break;
    case R::virtualEnvironmentMissing:
        row = {"Needs .venv", "LSP .venv", "circle.dotted"};
        break;
    case R::toolsNotInspected:
        row = {"Not inspected", "LSP Inspect", "magnifyingglass"};
        break;
    case R::pyrightMissing:
        row = {"Needs Pyright", "LSP Pyright", "circle.dotted"};
        break;
    case R::ready:
        row = {"Pyright ready", "LSP Ready", "checkmark.circle"};
        break;
    }
    overviewText = QString::fromUtf8(row.overview);
    sidebarBadgeText = QString::fromUtf8(row.badge);
    sidebarSystemImage = QString::fromUtf8(row.symbol);
    // The strip repeats the overview wording behind a prefix, as in "LSP: Needs Pyright", while
    // the badge has its own shorter text from the row.
    statusStripText = QStringLiteral("LSP: ") + overviewText;
    // Without the Helper the snapshot's interpreter path is not used for analysis, so the bundled
    // Python is named even if the project has another one configured. This is set before the early
    // returns, so it is filled in for a disabled server too.
    analysisInterpreter = snapshot.helperAvailable ? snapshot.interpreterPath : QStringLiteral("Bundled Python 3.11");

    if (readiness == R::disabled) {
        help = QStringLiteral("Language server is disabled for this project. Enable it in Project Settings.");
        return;
    }
    QStringList lines{QStringLiteral("Language server is enabled for this project."),
                      QStringLiteral("Analysis interpreter: ") + analysisInterpreter};
    // Returns before the lines about the Helper, the mode and the config, which describe an open
    // project.
    if (readiness == R::noProject) {
        lines << QStringLiteral("Open a project folder to enable project language analysis.");
        help = lines.join(QLatin1Char('\n'));
        return;
    }
    const bool helper = snapshot.helperAvailable;
    if (!helper) {
        lines << QStringLiteral("Analysis uses the signed bundled fallback; project packages are not mixed with bundled packages.");
    } else {
        // The mode matters only with the Helper; the fallback above is worded the same for every
        // mode.
        switch (snapshot.interpreterMode) {
        case QuelboInterpreterMode::embedded:
            lines << QStringLiteral("Analysis runs through the Helper-selected project environment.");
            break;
        case QuelboInterpreterMode::helperVirtualEnvironment:
            lines << QStringLiteral("Analysis follows the project .venv.");
            break;
        case QuelboInterpreterMode::custom:
            lines << QStringLiteral("Feature requests run through Quelbo Helper using the configured custom interpreter.")
                  << QStringLiteral("Tool readiness comes from the Helper package snapshot for that interpreter.");
            break;
        }
    }
    // Adds what the user can do next, or what is in use when ready. These lines come after the
    // description of where analysis runs, so the order of the two switches fixes the order of the
    // help.
    switch (readiness) {
    case R::helperRequired:
        lines << QStringLiteral("Connect Quelbo Helper to inspect and run the selected project Python environment.");
        break;
    // The warning itself is quoted, since the overview and badge say only that there is an issue.
    case R::interpreterIssue:
        lines << QStringLiteral("Interpreter issue: ") + snapshot.interpreterWarning.value_or(QStringLiteral("Interpreter issue."));
        break;
    case R::virtualEnvironmentMissing:
        lines << QStringLiteral("Create the project .venv before using project language analysis.");
        break;
    case R::toolsNotInspected:
        lines << QStringLiteral("Refresh Helper status to inspect Pyright readiness in the active project environment.");
        break;
    // Pyright can be missing in two places: with the Helper it is the project environment that
    // lacks it, so installing it there helps; without the Helper it is the application's
    // toolchain, which supplies its own message.
    case R::pyrightMissing:
        lines << (helper ? QStringLiteral("Install pyright or basedpyright in the active project environment for project-aware analysis.")
                         : toolchain.unavailableMessage(QuelboToolchainCapability::analyze));
        break;
    // Ready has two sources as well: Pyright found in the project environment through the Helper,
    // or the bundled toolchain standing in while the Helper is offline.
    case R::ready:
        if (helper)
            lines << QStringLiteral("Pyright or BasedPyright is installed in the active project environment.")
                  << QStringLiteral("Saved Python files are analyzed with the project interpreter.")
                  << QStringLiteral("Definition, hover, references, and rename requests use the active Helper-backed Pyright language server.");
        else
            lines << QStringLiteral("Helper is offline, so analysis uses the signed bundled Pyright toolchain with embedded Python.");
        break;
    // Both states have returned above; the cases are listed so that the switch names them
    // explicitly.
    case R::disabled:
    case R::noProject:
        break;
    }
    // Added last, whatever the state, when a scanned project structure holds a Pyright config
    // path. The structure must be tested first, because a snapshot may have none.
    if (snapshot.structure && snapshot.structure->pyrightConfigPath)
        lines << QStringLiteral("Config: ") + *snapshot.structure->pyrightConfigPath;
    help = lines.join(QLatin1Char('\n'));
}
