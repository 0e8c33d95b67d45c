/*
 * Works out everything the Helper setup sheet shows from the current state of the onboarding
 * model, its inputs, its download and its updates. QuelboHelperOnboardingContent::make is the
 * entry: it fills the header, asks one function per numbered step, adds the banners and picks the
 * footer's main button. Nothing is kept between calls and the model is only read, so the content
 * is a snapshot and has to be made again after the model changes. Texts and buttons come from
 * ordered chains of conditions where the first match wins, so moving a branch changes what the
 * user sees.
 */
#include "QuelboHelperOnboardingContent.h"

#include "QuelboHelperInstallerDownload.h"
#include "QuelboHelperOnboardingModel.h"
#include "QuelboHelperUpdateCoordinator.h"

#include "apps/quelbo/project/QuelboProjectTextFormatting.h"

namespace {

using Content = QuelboHelperOnboardingContent;

// Sums up the latest release against the running Helper. The Terminal sentence applies only when
// no update is offered: the stable channel then has nothing newer to suggest, so its version is
// named instead. The last sentence is what remains when a release is known and no update is
// available.
QString releaseLine(const QuelboHelperOnboardingModel &m)
{
    const auto &release = m.updates().state().latestRelease;
    if (!release)
        return QStringLiteral("Release information is temporarily unavailable.");
    const QString v = release->version;
    const bool available = m.state().helperAvailable;
    if (available && !m.supportsTerminal() && !m.updateAvailable())
        return QStringLiteral("Terminal requires Helper 0.3 or later. The stable channel currently provides version ") + v + u'.';
    if (m.updateAvailable() && available)
        return QStringLiteral("Version ") + v + QStringLiteral(" is available.");
    if (m.updateAvailable())
        return QStringLiteral("Latest stable version: ") + v + u'.';
    return QStringLiteral("Version ") + v + QStringLiteral(" is up to date.");
}

// Describes step 1 through two separate chains, one for the detail and one for the trailing part.
// They rank the same facts differently: the detail puts a verified archive first, the trailing
// part a running Helper that is new enough. A change to one chain usually needs a look at the
// other.
Content::Step helperStep(const QuelboHelperOnboardingModel &m)
{
    const auto &s = m.state();
    const auto &d = m.download().state();
    const auto &in = m.inputs();
    Content::Step step;
    step.number = 1;
    // A running Helper is not enough; it must also meet the version the requested feature asks
    // for.
    step.done = s.helperAvailable && m.meetsRequiredVersion();
    step.title = s.helperAvailable && !m.meetsRequiredVersion() ? QStringLiteral("Update the optional Helper")
                                                               : QStringLiteral("Install the optional Helper");
    // A verified archive comes before the version checks, so with an outdated Helper running the
    // text points to the archive at hand and not to another download.
    if (d.installerPath && d.hasOpenedInstaller)
        step.detail = QStringLiteral("The Helper was installed from the verified download. If it is not shown as running yet, choose Check Again.");
    else if (d.installerPath)
        step.detail = QStringLiteral("The verified download is ready. Install the Helper from it to continue.");
    else if (s.helperAvailable && !m.meetsRequiredVersion())
        step.detail = QStringLiteral("Helper ") + s.helperVersion.value_or(QStringLiteral("an older version")) + QStringLiteral(" is running, but ")
                      + in.requiredCapability.value_or(QStringLiteral("this feature")) + QStringLiteral(" requires version ")
                      + in.requiredVersion.value_or(QString())
                      + (m.compatibleReleaseAvailable()
                             ? QStringLiteral(" or later. Download the stable update, install it, then click Check Again.")
                             : QStringLiteral(" or later. That version has not reached the stable channel yet."));
    else if (s.helperAvailable)
        step.detail = QStringLiteral("The Helper is installed and ready. ") + releaseLine(m);
    else if (s.helperVerified == false)
        step.detail = QStringLiteral("The running Helper could not be verified. Download and install it again, then return here and click Check Again.");
    else
        step.detail = QStringLiteral("Choose where to save the Helper release. Quelbo verifies it with SHA-256, installs the Helper "
                                     "program and starts it; then click Check Again.");

    // Tested before the download states, so a Helper that already meets the requirement keeps
    // showing its running version while another download is under way.
    if (s.helperAvailable && m.meetsRequiredVersion()) {
        step.trailing = Content::Trailing::text;
        step.trailingText = s.helperVersion ? QStringLiteral("Running ") + *s.helperVersion : QStringLiteral("Running");
        step.trailingTone = Content::Tone::green;
    } else if (s.helperAvailable && !m.compatibleReleaseAvailable()) {
        // The branch above has failed, so the running Helper is too old here, and no compatible
        // release exists to download. Looking for an update is the one action offered.
        step.trailing = Content::Trailing::checkForUpdate;
        step.trailingText = s.isChecking ? QStringLiteral("Checking\u2026") : QStringLiteral("Check for Update");
        step.trailingEnabled = !m.isSheetBusy();
    } else if (d.isDownloading) {
        step.trailing = Content::Trailing::progress;
        step.progress = d.progress;
        // The cast cuts off the fraction and does not round: 0.456 shows 45% and 0.999 shows 99%,
        // so the figure does not reach 100% early.
        step.trailingText = QString::number(qint64(d.progress * 100)) + u'%';
    } else if (d.isVerifying) {
        step.trailing = Content::Trailing::verifying;
        step.trailingText = QStringLiteral("Verifying");
    } else if (!d.installerPath) {
        step.trailing = Content::Trailing::text;
        step.trailingText = QStringLiteral("Use the button below to download");
    } else {
        step.trailing = Content::Trailing::text;
        step.trailingText = QStringLiteral("Download verified \u2014 Helper installed");
        step.trailingTone = Content::Tone::green;
    }
    return step;
}

Content::Step environmentStep(const QuelboHelperOnboardingModel &m)
{
    const auto &s = m.state();
    // An environment that has not been examined yet counts as missing, so the step stays open
    // until its existence is confirmed.
    const bool exists = s.projectEnvironmentExists.value_or(false);
    Content::Step step;
    step.number = 2;
    step.done = exists;
    step.title = QStringLiteral("Create the project .venv");
    step.detail = exists ? QStringLiteral("A working .venv exists inside this project and keeps its packages isolated.")
                         : QStringLiteral("Quelbo will create a private .venv inside this project. This does not modify the system "
                                          "Python installation.");
    step.trailing = Content::Trailing::text;
    if (exists) {
        step.trailingText = QStringLiteral("Created");
        step.trailingTone = Content::Tone::green;
    } else {
        step.trailingText = s.helperAvailable ? QStringLiteral("Created during setup") : QStringLiteral("Waiting for Helper");
    }
    return step;
}

// The check mark comes from the model's own judgement, while the detail and the count come from
// the last dependency status, which may be absent.
Content::Step dependenciesStep(const QuelboHelperOnboardingModel &m)
{
    const auto &s = m.state();
    Content::Step step;
    step.number = 3;
    step.done = m.dependenciesReady();
    step.title = QStringLiteral("Install project dependencies");
    // The declared count is tested first, so a project without dependencies gets its plain answer
    // whether or not a status exists. The branches after the second one may dereference the status
    // only because that branch has caught its absence.
    if (s.declaredDependencyCount < 1)
        step.detail = QStringLiteral("This project does not declare additional dependencies.");
    else if (!s.dependencyStatus)
        step.detail = QStringLiteral("Quelbo will inspect and install the packages declared by this project.");
    else if (!s.dependencyStatus->missingDependencies.isEmpty())
        step.detail = QStringLiteral("Missing: ") + quelboLimitedNameList(s.dependencyStatus->missingDependencies, 5, QStringLiteral("None"))
                      + QStringLiteral(". Installation can take several minutes for large packages such as PyTorch.");
    else
        step.detail = QStringLiteral("All %1 declared dependencies are installed.").arg(s.dependencyStatus->declaredCount);
    // When the step is neither done nor backed by a status, the trailing part keeps the defaults
    // of Step. With a status, three of five installed packages show as "3/5" in orange.
    if (step.done) {
        step.trailing = Content::Trailing::text;
        step.trailingText = QStringLiteral("Installed");
        step.trailingTone = Content::Tone::green;
    } else if (s.dependencyStatus) {
        step.trailing = Content::Trailing::text;
        step.trailingText = QStringLiteral("%1/%2").arg(s.dependencyStatus->installedCount).arg(s.dependencyStatus->declaredCount);
        step.trailingTone = Content::Tone::orange;
    }
    return step;
}

} // namespace

// Names the installer button by what pressing it would work from. A verified archive on disk comes
// first, since it can be installed without a download; then an unmet version requirement; then
// what is known about the running Helper and the latest release.
QString QuelboHelperOnboardingContent::installerButtonTitle(const QuelboHelperOnboardingModel &m)
{
    const auto &d = m.download().state();
    const bool available = m.state().helperAvailable;
    if (d.installerPath && d.hasOpenedInstaller)
        return QStringLiteral("Install Again");
    if (d.installerPath)
        return QStringLiteral("Install Downloaded Helper");
    // Stands before the questions about the release, so an unmet requirement reads as an update
    // even when no release is known.
    if (!m.meetsRequiredVersion())
        return QStringLiteral("Update Helper");
    if (available && m.updateAvailable())
        return QStringLiteral("Update Helper");
    if (available && m.updates().state().latestRelease)
        return QStringLiteral("Download Again");
    if (available)
        return QStringLiteral("Open Helper Page");
    return QStringLiteral("Download Helper");
}

QuelboHelperOnboardingContent QuelboHelperOnboardingContent::make(const QuelboHelperOnboardingModel &m)
{
    const auto &s = m.state();
    const auto &in = m.inputs();
    const auto &d = m.download().state();
    Content c;

    c.header.symbol = in.projectURL ? QStringLiteral("wand.and.stars") : QStringLiteral("shippingbox.and.arrow.backward");
    c.header.complete = m.isSetupComplete();
    c.header.title = in.requiredCapability ? QStringLiteral("Enable ") + *in.requiredCapability : QStringLiteral("Add Full Project Support");
    // Falls back from the most specific sentence to the most general. With "Terminal" and "0.3" it
    // reads "Terminal needs the optional Helper 0.3 or later". A required version without a
    // capability is not mentioned, and the project's name appears only when no capability was
    // asked for.
    if (in.requiredCapability && in.requiredVersion)
        c.header.subtitle = *in.requiredCapability + QStringLiteral(" needs the optional Helper ") + *in.requiredVersion + QStringLiteral(" or later");
    else if (in.requiredCapability)
        c.header.subtitle = *in.requiredCapability + QStringLiteral(" needs the optional Helper; built-in Python remains available");
    else if (!in.projectURL)
        c.header.subtitle = QStringLiteral("Optional features for larger projects; built-in Python remains available");
    else
        c.header.subtitle = QStringLiteral("Optional setup for ") + in.projectURL->fileName()
                            + QStringLiteral("; built-in Python remains available");
    c.header.busy = m.isSheetBusy();

    c.steps.append(helperStep(m));
    // The two banners are independent and may appear together, the status before the error. They
    // belong to the download; messages about other operations go to operationBanners.
    if (d.statusMessage)
        c.bannersAfterFirstStep.append({*d.statusMessage, QStringLiteral("checkmark.shield"), Banner::Kind::success});
    if (d.errorMessage)
        c.bannersAfterFirstStep.append({*d.errorMessage, QStringLiteral("exclamationmark.triangle"), Banner::Kind::failure});
    // Steps 2 and 3 make sense only for a project. Their numbers are fixed inside the step
    // functions, so the order of the appends has to match them. Without a project the list ends
    // after step 1 and ready keeps its default.
    if (in.projectURL) {
        c.steps.append(environmentStep(m));
        c.steps.append(dependenciesStep(m));
        c.ready = m.isSetupComplete();
    }
    if (s.operationMessage)
        c.operationBanners.append({*s.operationMessage, QStringLiteral("info.circle"), Banner::Kind::information});
    if (s.operationError)
        c.operationBanners.append({*s.operationError, QStringLiteral("exclamationmark.triangle"), Banner::Kind::failure});

    Footer &f = c.footer;
    f.checkAgainTitle = s.isChecking ? QStringLiteral("Checking") : QStringLiteral("Check Again");
    f.checkAgainEnabled = !m.isSheetBusy();
    f.showUninstall = s.helperAvailable;
    f.uninstallEnabled = !m.isSheetBusy();
    // Sets up the main button for downloading or installing; only the title differs between its
    // callers. It writes through f into c, so it has to run before c is returned.
    const auto installer = [&](const QString &title) {
        f.primary = Primary::installer;
        f.primaryTitle = title;
        f.primarySymbol = d.installerPath ? QStringLiteral("shippingbox") : QStringLiteral("arrow.down.circle");
        // A verified archive is enough to enable the button, even when no release information can
        // be had. Without an archive there must be a release to download, and in either case
        // nothing else may be running.
        f.primaryEnabled = !m.isSheetBusy() && (d.installerPath || m.updates().state().latestRelease);
        if (d.installerPath)
            f.primaryHelp = d.hasOpenedInstaller ? QStringLiteral("Install the Helper from the verified download again.")
                                                 : QStringLiteral("Install the Helper from the verified download.");
        else
            f.primaryHelp = m.updates().state().latestRelease
                                ? QStringLiteral("Choose where to save, verify, and install the optional Helper.")
                                : QStringLiteral("Verified Helper release information is temporarily unavailable.");
    };
    if (!in.projectURL) {
        // Without a project the sheet is only about the Helper. If a current Helper already meets
        // the requirement, or no compatible release exists, the main button is left at its
        // default; otherwise the installer is offered.
        const bool nothingToInstall = (s.helperAvailable && !m.updateAvailable() && m.meetsRequiredVersion()) || !m.compatibleReleaseAvailable();
        if (!nothingToInstall)
            installer(installerButtonTitle(m));
    } else if (m.isSetupComplete()) {
        // Needs no busy test, unlike the other actions here, because it starts no work.
        f.primary = Primary::done;
        f.primaryTitle = QStringLiteral("Done");
        f.primaryEnabled = true;
    } else if (m.meetsRequiredVersion() && s.helperAvailable) {
        // The Helper is present and new enough, so what remains is the environment or the
        // packages. An environment whose existence is unknown gets the title that includes
        // creating it.
        f.primary = Primary::preparation;
        f.primaryTitle = s.projectEnvironmentExists.value_or(false) ? QStringLiteral("Install Dependencies")
                                                                    : QStringLiteral("Create .venv & Install");
        f.primarySymbol = QStringLiteral("hammer");
        f.primaryEnabled = !m.isSheetBusy();
    } else if (m.meetsRequiredVersion()) {
        // The branch above took the case of a running Helper, so none is available here. The title
        // is therefore "Download Helper", or one of the two archive titles once a verified
        // download exists.
        installer(installerButtonTitle(m));
    } else if (m.compatibleReleaseAvailable()) {
        // From here on the requirement is not met. The title is fixed, so it stays "Update Helper"
        // even when a verified archive is waiting, while the symbol and help text still follow the
        // archive.
        installer(QStringLiteral("Update Helper"));
    } else {
        // No compatible release exists, so the button only states that. primaryEnabled is not set
        // here and keeps the default of Footer.
        f.primary = Primary::pending;
        f.primaryTitle = QStringLiteral("Stable update pending");
    }
    return c;
}
