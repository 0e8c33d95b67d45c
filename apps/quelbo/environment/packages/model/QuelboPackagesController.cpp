// The packages of a project window and its environment: the environment
// refresh (shared with the run orchestration), updates, search and details,
// installs, the environment set-up and the project's package sources.
#include "QuelboPackagesController.h"
#include "QuelboPackagesModelLogging.h"
#include "apps/quelbo/environment/packages/model/QuelboServicesRequest.h"
#include "apps/quelbo/environment/packages/model/QuelboServicesRules.h"

#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/project/QuelboProjectVenvWatcher.h"
#include "apps/quelbo/runtime/QuelboLanguageServerClient.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "libs/platform/QuelboSettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <utility>

QuelboPackagesController::QuelboPackagesController(QuelboPackagesWindow window, QObject *parent)
    : QuelboHelperBackedController(window.project, parent)
    , window_(std::move(window))
{
    // Once the window has its project: a folder with its own .venv is asked
    // about before anything would run it.
    QTimer::singleShot(0, this, &QuelboPackagesController::askToTrustFolderWhenNeeded);
    // The console only needs to hear of a refusal, since a granted trust reaches the window
    // through folderTrusted(). While a question is already showing, no second callback is added to
    // it.
    window_.setConsoleTrustQuestion([this] {
        if (!state_.folderTrustAsked)
            askToTrustFolderFor({}, [this] { window_.folderTrustRefused(); });
    });
    // Project Settings' environment load asks the same question, and goes on only after Trust.
    window_.setSettingsTrustQuestion([this](std::function<void(bool)> answered) {
        // Selects the wording that speaks of creating the .venv and installing into it, and the
        // status line shown after a refusal.
        state_.folderTrustForEnvironment = true;
        // One of the two callbacks runs once the question is answered, never both; a trust that
        // could not be recorded counts as false.
        askToTrustFolderFor([answered] { answered(true); }, [answered] { answered(false); });
    });
    connect(&window_.helper, &QuelboHelperStatusModel::changed, this, &QuelboPackagesController::followInstalledLatest);
}

// Runs on every change of the Helper status. It looks up the shown package by name in any letter
// case and stops at the first match.
void QuelboPackagesController::followInstalledLatest()
{
    // The details of an installed package carry the newest release pip
    // reported for it; a refreshed list that reports a newer one updates
    // them, so they never offer an update to the version they show.
    if (!state_.packageDetails || state_.loadingPackageDetails)
        return;
    for (const auto &package : window_.helper.state().pythonPackages) {
        if (package.name.compare(state_.packageDetails->name, Qt::CaseInsensitive) != 0)
            continue;
        // The test is for a difference, not for a higher number: details showing 2.0 take over a
        // reported 2.1, and the other way round. An equal version publishes nothing, so ordinary
        // status changes stay quiet.
        if (package.latestVersion && *package.latestVersion != state_.packageDetails->latestVersion) {
            state_.packageDetails->latestVersion = *package.latestVersion;
            publish();
        }
        return;
    }
}

// Gives the environment jobs a progress callback they can call off the main thread. It only queues
// the text; the controller is touched later, on the application's thread, and the QPointer is
// checked there because the controller may be gone by then.
QuelboHelperEnvironmentClient::ProgressHandler QuelboPackagesController::environmentProgress()
{
    const QPointer<QuelboPackagesController> self(this);
    return [self](const QString &text) {
        QMetaObject::invokeMethod(
            qApp, [self, text] {
                if (self)
                    self->setEnvironmentStatus(text);
            },
            Qt::QueuedConnection);
    };
}

void QuelboPackagesController::setEnvironmentStatus(const QString &status)
{
    // The line is kept by the Helper status model, and environmentStatus() reads it back from
    // there; state_ holds no copy.
    window_.helper.setEnvironmentStatus(status);
}

// ---- Package environment -----------------------------------------------------------

QString QuelboPackagesController::environmentStatus() const { return window_.helper.state().environmentStatus; }

// Drops the future. Code that has to go on after the refresh uses refreshPackageEnvironment()
// instead.
void QuelboPackagesController::refreshPackages() { (void)refreshPackageEnvironment(); }

QFuture<void> QuelboPackagesController::refreshPackageEnvironment()
{
    // One refresh serves the run orchestration and this side.
    return window_.refreshPackageEnvironment();
}

// Upgrades one installed package. updatingPackage is the one slot that updates and installs share,
// so a call made while either runs is ignored. So is a package without a known newest version or
// already at it: 2.1 with latest 2.1 does nothing, 2.1 with latest 2.2 starts.
void QuelboPackagesController::updatePackage(const PythonPackage &package)
{
    if (!package.latestVersion || *package.latestVersion == package.version || state_.updatingPackage)
        return;
    const QString name = package.name;
    state_.updatingPackage = name;
    state_.packageFailure.reset();
    publish();
    setEnvironmentStatus(QuelboServicesRules::packageChangeStarted(QuelboServicesRules::PackageChange::update, name));
    // The first lambda runs on the client's pool, so it carries copies of the project, interpreter
    // and sources and leaves state_ alone. The second receives the result and may change state_.
    request(quelboPackagesModelLog(), QStringLiteral("pip install --upgrade ") + name,
            [name, project = projectURL(), custom = customInterpreterPath(),
             indexes = packageRepositories()](QuelboHelperClient &helper) {
        return helper.packages().upgradePackage(name, project, custom, indexes);
    }, [this, name](const QuelboHelperClient::Result<QString> &result) {
        // The slot is freed before publish() and before the refresh, because
        // refreshAfterChanging() reads the details again only while no change is running.
        state_.updatingPackage.reset();
        const QString output = result ? QString() : describe(result.error());
        const QString reason = QuelboServicesRules::pipFailureReason(output);
        // The true marks the failure as one of an update; runPackageInstall() stores false there.
        // The reason is the short text, output the full one.
        if (!result)
            state_.packageFailure = PackageFailure{name, reason, true, output};
        publish();
        setEnvironmentStatus(QuelboServicesRules::packageChangeEnded(QuelboServicesRules::PackageChange::update, name,
                                                                     result ? std::nullopt : std::optional(reason)));
        if (result)
            refreshAfterChanging(name);
    });
}

void QuelboPackagesController::refreshAfterChanging(const QString &name)
{
    // Once the refreshed list is in, the details of the package just
    // changed are read again: they would otherwise go on showing the
    // version it had before.
    refreshPackageEnvironment().then(this, [this, name] {
        // Checked after the refresh, when the user may have moved on: another selection, a running
        // load or a new change leaves the details alone. Passing true for preferInstalled gets
        // past the early return that selectPackage() has for the same package.
        if (state_.selectedPackageName && state_.selectedPackageName->compare(name, Qt::CaseInsensitive) == 0
            && !state_.loadingPackageDetails && !state_.updatingPackage)
            selectPackage(*state_.selectedPackageName, true);
    });
}

// ---- Search and details ---------------------------------------------------------------

void QuelboPackagesController::setPackageSearchText(const QString &text)
{
    // Stores the text without searching. Each letter publishes, but the result list is not
    // touched, so its rows stay as they are.
    state_.packageSearchText = text;
    publish();
}

// Starts a search for the trimmed text and clears the former results, details and selection at
// once. Blank text or a search still running makes it return. Each path of the reply has to end in
// finishPackageSearch(), since only that clears searchingPackages.
void QuelboPackagesController::searchPackages()
{
    const QString query = state_.packageSearchText.trimmed();
    if (query.isEmpty() || state_.searchingPackages)
        return;
    state_.searchingPackages = true;
    state_.packageSearchResults.clear();
    state_.packageSearchResult.reset();
    state_.packageDetails.reset();
    // With no selection left, a details answer still on its way is dropped by
    // finishPackageDetails().
    state_.selectedPackageName.reset();
    state_.packageSearchStatus = QStringLiteral("Searching PyPI\u2026");
    publish();
    // Read here and passed by value, since the job runs off the main thread and must not reach
    // into the window's models.
    const bool lookUp = window_.helper.state().helperAvailable;
    // The name index first, then pip for an exact name the prefix index may
    // lack (on the client's pool); the package index's metadata of what pip
    // found comes afterwards, from the main thread.
    struct Found {
        // The name index's answer, kept as it came, so the reply can also report an error.
        QuelboHelperClient::Result<QList<PythonPackageSearchResult>> results;
        // Set only when the index answered with an empty list and pip then knew a version.
        std::optional<QuelboHelperPackageClient::PyPIPackageVersion> exact;
    };
    request([query, lookUp, project = projectURL(), custom = customInterpreterPath(),
             indexes = packageRepositories()](QuelboHelperClient &helper) {
        Found found{helper.packages().searchPythonPackages(query, 30), std::nullopt};
        // A failed search is not followed by pip, and neither is one with hits: three hits end it
        // here, none leads to the lookup. An error of the lookup is passed over; the empty list
        // stands and becomes the "No PyPI packages found" line.
        if (found.results && found.results->isEmpty() && lookUp) {
            if (auto exact = helper.packages().lookUpPyPIVersion(query, project, custom, indexes))
                found.exact = *exact;
        }
        return found;
    }, [this, query](const Found &found) {
        // Without an exact version there is nothing more to fetch, so the index's answer is final,
        // be it hits, an empty list or an error.
        if (!found.exact) {
            finishPackageSearch(query, found.results);
            return;
        }
        follow(client().packages().pyPIPackageDetails(*found.exact),
               [this, query, results = found.results](const QuelboHelperClient::Result<PythonPackageSearchResult> &exact) {
                   auto all = results;
                   // A set exact version implies that results holds an empty list, so the list can
                   // be written to without a check and ends with one entry. If the metadata cannot
                   // be read, it stays empty and the search ends as one without hits.
                   if (exact)
                       all->append(*exact);
                   finishPackageSearch(query, all);
               });
    });
}

// Ends a search in one of three ways: the error in both status lines, the first hit selected, or a
// note that nothing was found. A new way out has to clear searchingPackages as well, or later
// searches are ignored.
void QuelboPackagesController::finishPackageSearch(const QString &query,
                                                   const QuelboHelperClient::Result<QList<PythonPackageSearchResult>> &found)
{
    if (!found) {
        state_.packageSearchStatus = describe(found.error());
        state_.packageDetailsStatus = state_.packageSearchStatus;
    } else {
        state_.packageSearchResults = *found;
        if (!found->isEmpty()) {
            state_.packageSearchResult = found->first();
            state_.packageSearchStatus = QuelboServicesRules::packagesFoundStatus(found->size());
            // Cleared before selectPackage(), which publishes in place of the call at the end.
            // Observers thus see the results, the finished search and the loading selection in one
            // change.
            state_.searchingPackages = false;
            selectPackage(found->first().name, false);
            return;
        }
        state_.packageSearchResult.reset();
        state_.packageSearchStatus = QStringLiteral("No PyPI packages found for ") + query + u'.';
        state_.packageDetailsStatus = QStringLiteral("Try a different package name or prefix.");
    }
    state_.searchingPackages = false;
    publish();
}

// Makes a package the current one and starts loading its details. Choosing the same one again,
// "NumPy" after "numpy", does nothing while its details are present, unless preferInstalled is
// set; that forces a fresh read from the environment.
void QuelboPackagesController::selectPackage(const QString &name, bool preferInstalled)
{
    const bool sameSelection = state_.selectedPackageName
        && state_.selectedPackageName->compare(name, Qt::CaseInsensitive) == 0;
    if (!preferInstalled && sameSelection && state_.packageDetails)
        return;
    state_.selectedPackageName = name;
    // Until the details arrive, installSelectedPackage() falls back on this entry. It stays empty
    // for a package that is not among the search results.
    state_.packageSearchResult.reset();
    for (const auto &result : std::as_const(state_.packageSearchResults)) {
        if (result.name.compare(name, Qt::CaseInsensitive) == 0) {
            state_.packageSearchResult = result;
            break;
        }
    }
    state_.packageDetails.reset();
    state_.loadingPackageDetails = true;
    // Each selection takes a new number and only the answer with the latest one counts. If A was
    // selected with 5 and B then with 6, the answer for A is dropped whether it comes before or
    // after that for B.
    const quint64 token = ++packageDetailsRequest_;
    state_.packageDetailsStatus = preferInstalled && window_.helper.state().helperAvailable
        ? QStringLiteral("Reading ") + name + QStringLiteral(" from the project environment\u2026")
        : QStringLiteral("Loading ") + name + QStringLiteral(" package information\u2026");
    publish();
    loadPackageDetails(token, name, preferInstalled, false);
}

// Picks one of three ways to the details: the environment through pip when the package is
// installed or preferInstalled is set, the package index alone when the Helper is unavailable, and
// otherwise pip for the version with the index's metadata after it. All of them end in
// finishPackageDetails() with the token of their selection.
void QuelboPackagesController::loadPackageDetails(quint64 token, const QString &name, bool preferInstalled, bool retried)
{
    std::optional<PythonPackage> installed;
    for (const auto &package : window_.helper.state().pythonPackages) {
        if (package.name.compare(name, Qt::CaseInsensitive) == 0) {
            installed = package;
            break;
        }
    }
    const bool helperAvailable = window_.helper.state().helperAvailable;
    // The newest release as the installed list had it when the load began. It later replaces the
    // version in the answer; when it is empty, the answer keeps its own.
    const std::optional<QString> installedLatest = installed ? installed->latestVersion : std::nullopt;
    if (helperAvailable && (preferInstalled || installed)) {
        request(quelboPackagesModelLog(), QStringLiteral("pip show ") + name,
                [name, project = projectURL(), custom = customInterpreterPath()](QuelboHelperClient &helper) {
            return helper.packages().installedPackageDetails(name, project, custom);
        }, [this, token, name, preferInstalled, retried, installedLatest](
               const QuelboHelperClient::Result<PythonPackageSearchResult> &result) {
            // The retried flag limits this to one repetition: a second transient error is reported
            // like any other. The token goes along unchanged, so a retry for a selection replaced
            // in the meantime is still dropped.
            if (!result && !retried && isTransientHelperError(result.error())) {
                // A Helper that was just starting gets one more try.
                const QPointer<QuelboPackagesController> self(this);
                // The timer is given no context object, so nothing cancels it when the controller
                // is destroyed; the QPointer check does that job.
                QTimer::singleShot(250, this, [self, token, name, preferInstalled] {
                    if (self)
                        self->loadPackageDetails(token, name, preferInstalled, true);
                });
                return;
            }
            finishPackageDetails(token, result, installedLatest);
        });
        return;
    }
    // Shared end of the two ways below. They have no version from the installed list to put in, so
    // the one in the answer stays.
    const auto finish = [this, token](const QuelboHelperClient::Result<PythonPackageSearchResult> &result) {
        finishPackageDetails(token, result, std::nullopt);
    };
    if (!helperAvailable) {
        follow(client().packages().fetchPyPIMetadata(name), finish);
        return;
    }
    // pip names the package and its version on the client's pool; the
    // package index's metadata follows from the main thread.
    request(quelboPackagesModelLog(), QStringLiteral("pip index versions ") + name,
            [name, project = projectURL(), custom = customInterpreterPath(),
             indexes = packageRepositories()](QuelboHelperClient &helper) {
        return helper.packages().lookUpPyPIVersion(name, project, custom, indexes);
    }, [this, finish](const QuelboHelperClient::Result<QuelboHelperPackageClient::PyPIPackageVersion> &found) {
        if (!found) {
            // The lookup's error takes the same way out as an answer, which ends the loading state
            // and shows the reason.
            finish(std::unexpected(found.error()));
            return;
        }
        follow(client().packages().pyPIPackageDetails(*found), finish);
    });
}

void QuelboPackagesController::finishPackageDetails(quint64 token,
                                                    const QuelboHelperClient::Result<PythonPackageSearchResult> &result,
                                                    const std::optional<QString> &installedLatest)
{
    // The answer to a selection that has been replaced is dropped whole: it
    // neither shows nor ends the newer selection's loading state.
    if (token != packageDetailsRequest_ || !state_.selectedPackageName)
        return;
    const QString name = *state_.selectedPackageName;
    if (result) {
        PythonPackageSearchResult details = *result;
        // The version from the installed list wins over the one in the answer.
        if (installedLatest)
            details.latestVersion = *installedLatest;
        state_.packageDetails = details;
        // The matching search row takes over the same record, so the list and the details agree on
        // the version and the summary. A package outside the results changes no row.
        for (auto &entry : state_.packageSearchResults) {
            if (entry.name.compare(name, Qt::CaseInsensitive) == 0) {
                entry = details;
                state_.packageSearchResult = details;
                break;
            }
        }
        state_.packageDetailsStatus.clear();
    } else {
        // packageDetails was already cleared by selectPackage(), so after an error only the reason
        // is shown.
        state_.packageDetailsStatus = describe(result.error());
    }
    state_.loadingPackageDetails = false;
    publish();
}

// ---- Installs -------------------------------------------------------------------------------

void QuelboPackagesController::runPackageInstall(const QString &displayName, PackageInstall install,
                                                 std::function<void()> succeeded)
{
    // One install or update at a time; its outcome is the search side's line.
    if (state_.updatingPackage)
        return;
    // Installing runs pip in the folder's environment: only in a folder the
    // user trusts, and only after the answer.
    const auto again = [this, displayName, install, succeeded] { runPackageInstall(displayName, install, succeeded); };
    // Like the resuming callback above, this one copies what it needs, because the answer may come
    // long after this call has returned.
    const auto refused = [this, displayName] {
        state_.packageSearchStatus = QStringLiteral("%1 was not installed: the folder is not trusted.").arg(displayName);
        publish();
    };
    // A custom interpreter needs no trust in the folder. After Trust the whole method runs again
    // from its top, so an install whose slot was taken in the meantime is passed over then.
    if (!customInterpreterPath() && !QuelboProjectTrust::isTrusted(projectURL().toLocalFile())) {
        state_.folderTrustForEnvironment = true;
        askToTrustFolderFor(again, refused);
        return;
    }
    state_.updatingPackage = displayName;
    state_.packageFailure.reset();
    state_.packageSearchStatus = QStringLiteral("Installing ") + displayName + QStringLiteral("\u2026");
    publish();
    // Said in the status bar too, where an earlier change's result would stay.
    setEnvironmentStatus(QuelboServicesRules::packageChangeStarted(QuelboServicesRules::PackageChange::install, displayName));
    // The install argument supplies nothing but the client call, run on the pool. Installs by name
    // and from a source share the trust check, the slot, the status lines and the refresh around
    // it.
    request(quelboPackagesModelLog(), QStringLiteral("pip install ") + displayName,
            [install, project = projectURL(), custom = customInterpreterPath(),
             indexes = packageRepositories()](QuelboHelperClient &helper) {
        return install(helper, project, custom, indexes);
    }, [this, displayName, succeeded](const QuelboHelperClient::Result<QString> &result) {
        if (result) {
            state_.packageSearchStatus = displayName + QStringLiteral(" installed.");
            // Runs before publish(), so what it stores in the project is in place when observers
            // hear of the change.
            if (succeeded)
                succeeded();
        } else {
            const QString output = describe(result.error());
            const QString reason = QuelboServicesRules::pipFailureReason(output);
            // The search status is a single line: "No match\nfor demo" becomes "No match for
            // demo". packageFailure keeps the line breaks and the full output.
            state_.packageSearchStatus = reason.split(u'\n').join(u' ');
            state_.packageFailure = PackageFailure{displayName, reason, false, output};
        }
        state_.updatingPackage.reset();
        publish();
        setEnvironmentStatus(QuelboServicesRules::packageChangeEnded(
            QuelboServicesRules::PackageChange::install, displayName,
            result ? std::nullopt : std::optional(state_.packageFailure->reason)));
        // Only a successful install is followed by a refresh, and by then the slot is free, as the
        // later read of the details requires.
        if (result)
            refreshAfterChanging(displayName);
    });
}

// Uses the same client call as an update, as pip's upgrade option also installs a package that is
// missing.
void QuelboPackagesController::installPackage(const QString &name)
{
    runPackageInstall(name, [name](QuelboHelperClient &helper, const QUrl &project,
                                   const std::optional<QString> &custom, const QStringList &indexes) {
        return helper.packages().upgradePackage(name, project, custom, indexes);
    }, {});
}

void QuelboPackagesController::installSelectedPackage()
{
    // Loaded details come first, the search entry serves while they are still loading, and with
    // neither nothing is installed.
    const auto &chosen = state_.packageDetails ? state_.packageDetails : state_.packageSearchResult;
    if (chosen)
        installPackage(chosen->name);
}

// Installs from a source, such as a local file or a version control requirement, under the name
// the user sees. Only a success is recorded in the project, through the callback.
void QuelboPackagesController::installPackageSource(const QString &source, const QString &displayName,
                                                    const std::optional<QUrl> &)
{
    // A local file needs no access grant here: folder access is bookkeeping only.
    runPackageInstall(displayName, [source](QuelboHelperClient &helper, const QUrl &project,
                                            const std::optional<QString> &custom, const QStringList &indexes) {
        return helper.packages().installPackageSource(source, project, custom, indexes);
    }, [this, displayName] {
        auto &store = project().projectStore();
        // A name of blanks only is stored as no name at all, and " demo " as "demo".
        const QString trimmed = displayName.trimmed();
        store.project.packageManagerState.lastInstalledPackageName =
            trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
        store.project.packageManagerState.lastUsedHelper = true;
        store.save();
    });
}

// Returns the text of an error when the address and revision give no usable requirement. An empty
// return says only that the install was handed on; how it ends shows later in the search status
// and packageFailure.
std::optional<QString> QuelboPackagesController::installPackageFromVersionControl(const QString &repositoryURL,
                                                                                  const QString &revision)
{
    const auto install = QuelboServicesRules::versionControlInstall(repositoryURL, revision);
    if (!install)
        return install.error();
    installPackageSource(install->requirement, install->displayName, std::nullopt);
    return std::nullopt;
}

// ---- Environment set-up ------------------------------------------------------------------

bool QuelboPackagesController::beginEnvironmentOperation(const QString &status)
{
    // Common start of the environment operations, called after the trust check. True means the
    // caller now holds environmentPreparing and has to clear it on every way out, itself or
    // through failEnvironmentOperation(). False means the Helper's set-up was shown or another
    // operation is still running.
    if (!window_.helper.state().helperAvailable) {
        window_.helper.presentSetup();
        return false;
    }
    if (state_.environmentPreparing)
        return false;
    state_.environmentPreparing = true;
    state_.environmentFailure.reset();
    // Taken before anything runs; selectEnvironmentMadeByOperation() needs it to tell a .venv this
    // operation made from one that was there before.
    state_.venvBeforeOperation = QuelboProjectVenvWatcher::venvHasInterpreter(projectURL().toLocalFile());
    publish();
    setEnvironmentStatus(status);
    return true;
}

// Ends a failed operation: releases the flag, keeps the reason and takes up a .venv that came into
// being before the failure. It does not refresh the environment, so a caller that needs fresh data
// refreshes first.
void QuelboPackagesController::failEnvironmentOperation(const QString &failure)
{
    state_.environmentPreparing = false;
    state_.environmentFailure = failure;
    selectEnvironmentMadeByOperation();
    publish();
    setEnvironmentStatus(failure);
}

void QuelboPackagesController::setInterpreterModeToHelperEnvironment()
{
    auto &store = project().projectStore();
    // Compared before the mode is overwritten. The explicit mark and the project are saved in
    // either case; only the status message depends on a real change.
    const bool changes = store.project.interpreterMode != QuelboInterpreterMode::helperVirtualEnvironment;
    store.project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    project().defaults().setValue(QuelboProjectStore::interpreterModeExplicitDefaultsKey, true);
    store.save();
    if (changes)
        window_.showStatus(QStringLiteral("The project now runs its .venv (%1)")
                                             .arg(projectURL().toLocalFile() + QStringLiteral("/.venv/bin/python")));
}

// Switches the project to its .venv only if three things hold: the .venv had no interpreter before
// the operation, the project still uses the embedded one, and the .venv has an interpreter now. A
// custom interpreter therefore stays, and so does the choice of a project that already had a
// .venv.
void QuelboPackagesController::selectEnvironmentMadeByOperation()
{
    if (state_.venvBeforeOperation || project().projectStore().project.interpreterMode != QuelboInterpreterMode::embedded
        || !QuelboProjectVenvWatcher::venvHasInterpreter(projectURL().toLocalFile()))
        return;
    setInterpreterModeToHelperEnvironment();
}

// True lets the caller go on at once. False means it has to stop: either the set-up was shown, or
// the question was asked and the callback resumes the work after Trust. Callers pass themselves as
// that callback, so they start over and get through this check the second time.
bool QuelboPackagesController::trustedForEnvironmentOperation(std::function<void()> then, std::function<void()> refused)
{
    // Without the Helper nothing can change the environment: its set-up is
    // shown instead of a question whose answer would lead nowhere.
    if (!window_.helper.state().helperAvailable) {
        window_.helper.presentSetup();
        return false;
    }
    // A custom interpreter the user chose is theirs; it runs nothing of the folder's .venv.
    if (customInterpreterPath() || QuelboProjectTrust::isTrusted(projectURL().toLocalFile()))
        return true;
    state_.folderTrustForEnvironment = true;
    askToTrustFolderFor(std::move(then), std::move(refused));
    return false;
}

// Asks on its own at most once per controller, and only for an untrusted folder whose .venv offers
// an interpreter. It adds no callback, as no action is waiting for the answer.
void QuelboPackagesController::askToTrustFolderWhenNeeded()
{
    const QString folder = projectURL().toLocalFile();
    if (folderTrustQuestionAsked_ || QuelboProjectTrust::environmentInterpreter(folder).isEmpty() ||
        QuelboProjectTrust::isTrusted(folder))
        return;
    folderTrustQuestionAsked_ = true;
    state_.folderTrustAsked = true;
    publish();
}

void QuelboPackagesController::askToTrustFolder()
{
    if (state_.folderTrustAsked)
        return;
    // A question asked on request counts as asked too, so the automatic one does not follow it.
    folderTrustQuestionAsked_ = true;
    state_.folderTrustAsked = true;
    publish();
}

// Runs the callback at once in a trusted folder, otherwise queues both callbacks and asks. Calls
// made while a question is showing join it: with an environment set-up and a Project Settings load
// waiting, one answer resumes or refuses both.
void QuelboPackagesController::askToTrustFolderFor(std::function<void()> then, std::function<void()> refused)
{
    if (QuelboProjectTrust::isTrusted(projectURL().toLocalFile())) {
        if (then)
            then();
        return;
    }
    // Empty callbacks are left out. answerFolderTrust() calls the entries unchecked, and an empty
    // std::function throws when called; it also takes a filled list as the sign that operations
    // are waiting.
    if (then)
        afterTrust_.append(std::move(then));
    if (refused)
        afterRefusal_.append(std::move(refused));
    folderTrustQuestionAsked_ = true;
    state_.folderTrustAsked = true;
    publish();
}

// Settles the open question for all the actions that wait on it. An answer with no question open,
// such as a second click, is ignored.
void QuelboPackagesController::answerFolderTrust(bool trust)
{
    if (!state_.folderTrustAsked)
        return;
    const bool forEnvironment = state_.folderTrustForEnvironment;
    // Both lists are emptied and the flags reset before any callback runs. A callback that asks
    // again thus opens a new question with lists of its own, and the loops below do not change
    // under their feet.
    const QList<std::function<void()>> then = std::exchange(afterTrust_, {});
    const QList<std::function<void()>> refused = std::exchange(afterRefusal_, {});
    state_.folderTrustAsked = false;
    state_.folderTrustForEnvironment = false;
    if (!trust) {
        publish();
        if (forEnvironment)
            setEnvironmentStatus(QStringLiteral("The project environment was left as it is: the folder is not trusted."));
        // Each action that asked says where it was asked for that it did not go on.
        for (const auto &said : refused)
            said();
        return;
    }
    const QString folder = projectURL().toLocalFile();
    // Trust has to be recorded before the callbacks run, because the resumed methods check it
    // again and would otherwise ask anew. If it cannot be recorded, the waiting actions are told
    // as after a refusal, following the error message.
    if (auto trusted = QuelboProjectTrust::trust(folder); !trusted) {
        publish();
        window_.showError(QStringLiteral("The folder could not be trusted.\n\n") + trusted.error());
        for (const auto &said : refused)
            said();
        return;
    }
    if (!then.isEmpty()) {
        // The operations the question stood before go on; they are under
        // way before anyone hears the question is gone.
        QuelboLanguageServerClient::closeProject(folder);
        window_.folderTrusted();
        for (const auto &next : then)
            next();
        publish();
        return;
    }
    publish();
    // The project's own interpreter from now on: the environment is read
    // again and the language server restarts with it.
    QuelboLanguageServerClient::closeProject(folder);
    refreshPackages();
    window_.folderTrusted();
}

// Words the question by whether the folder has a .venv interpreter of its own. Only the last part
// of the path is shown, "/home/me/demo" as "demo"; a path ending in a slash would show an empty
// name.
QString QuelboPackagesController::folderTrustQuestion(const QString &folderPath)
{
    // Asked for the Python Console of a folder that brought no environment.
    if (QuelboProjectTrust::environmentInterpreter(folderPath).isEmpty())
        return QStringLiteral("Trust the folder \u201C%1\u201D? Quelbo will run its code in the Python Console, "
                              "with the packages the folder brings along.")
            .arg(QFileInfo(folderPath).fileName());
    return QStringLiteral("Trust the folder \u201C%1\u201D? Quelbo will run its Python environment (.venv/bin/python) and its tools.")
        .arg(QFileInfo(folderPath).fileName());
}

QString QuelboPackagesController::folderTrustQuestionNow(const QString &folderPath) const
{
    // The flag decides first: once a waiting action wants to change the environment, the question
    // covers creating the .venv and running pip, whatever the folder already contains.
    if (!state_.folderTrustForEnvironment)
        return folderTrustQuestion(folderPath);
    return QStringLiteral("Trust the folder \u201C%1\u201D? Quelbo will create its Python environment (.venv) if it has none, "
                          "install packages into it with pip, and run the project's code with it.")
        .arg(QFileInfo(folderPath).fileName());
}

std::optional<QString> QuelboPackagesController::interpreterLinkNote(const QString &folderPath)
{
    // The folder's own links are resolved first. Otherwise a project opened through a linked
    // folder would seem to have a linked interpreter.
    const QString named = QDir::cleanPath(QFileInfo(folderPath).canonicalFilePath() + QStringLiteral("/.venv/bin/python"));
    const QString real = QFileInfo(named).canonicalFilePath();
    // With the folder /work/demo and a link to /usr/bin/python3, the two paths differ and the note
    // names /usr/bin/python3. A missing file or a broken link has an empty canonical path and
    // gives no note.
    if (real.isEmpty() || real == named)
        return std::nullopt;
    return QStringLiteral("Its .venv/bin/python is a link to \u201C%1\u201D, which runs in its place.").arg(real);
}

void QuelboPackagesController::askToPrepareProjectEnvironment()
{
    // Nothing is asked while an operation runs or while this question is already open.
    if (state_.environmentPreparing || state_.environmentCreationAsked)
        return;
    state_.environmentCreationAsked = true;
    publish();
}

void QuelboPackagesController::answerEnvironmentCreation(bool create)
{
    if (!state_.environmentCreationAsked)
        return;
    state_.environmentCreationAsked = false;
    // Published before the set-up starts, so this question is gone when the one about trust may
    // appear.
    publish();
    if (!create)
        return;
    // Creating the .venv is not trusting the folder: that question comes next when it is not trusted yet.
    prepareProjectEnvironment();
}

QString QuelboPackagesController::environmentCreationQuestion()
{
    return QStringLiteral("Quelbo Helper creates a virtual environment in the project's .venv folder and installs pytest, "
                          "coverage and Pyright into it with pip. pip downloads them from the package index, which can take "
                          "a few minutes.");
}

// Creates the .venv with the editor tools, makes the project use it and reads the environment
// again. environmentPreparing stays set until that refresh has finished, which keeps a second
// operation from starting in between.
void QuelboPackagesController::prepareProjectEnvironment()
{
    if (!trustedForEnvironmentOperation([this] { prepareProjectEnvironment(); }))
        return;
    if (!beginEnvironmentOperation(QStringLiteral("Creating the project .venv and installing editor tools\u2026")))
        return;
    request(quelboPackagesModelLog(), QStringLiteral("preparing the project .venv"),
            [project = projectURL(), progress = environmentProgress()](QuelboHelperClient &helper) {
        return helper.environment().prepareProjectEnvironment(project, std::nullopt, progress);
    }, [this](const QuelboHelperClient::Result<QuelboHelperEnvironmentClient::ProjectEnvironment> &result) {
        if (!result) {
            // The reason in full where the user reads it, not only in the
            // status bar's one line; and what was made before the failure
            // (the .venv itself) is read again, so nothing goes on believing
            // it missing.
            const QString failure = QuelboServicesRules::environmentFailureReason(describe(result.error()));
            window_.showError(QStringLiteral("The project .venv could not be prepared.\n\n") + failure);
            // A .venv made before the tools failed to install is now what
            // the Helper runs the project with: the project uses it, so
            // what it lacks is asked for as a missing tool, not as an
            // environment still to create.
            request([project = projectURL()](QuelboHelperClient &helper) {
                return helper.environment().projectEnvironment(project, false, std::nullopt);
            }, [this, failure](const QuelboHelperClient::Result<QuelboHelperEnvironmentClient::ProjectEnvironment> &environment) {
                // If this check fails itself, the interpreter mode is left alone.
                if (environment && environment->venvExists)
                    setInterpreterModeToHelperEnvironment();
                // The failure is recorded after the refresh, so it is published together with what
                // the environment now holds.
                QuelboFuture::whenFinished(refreshPackageEnvironment(), this, [this, failure](const QFuture<void> &) {
                    failEnvironmentOperation(failure);
                });
            });
            return;
        }
        setInterpreterModeToHelperEnvironment();
        QuelboFuture::whenFinished(refreshPackageEnvironment(), this, [this](const QFuture<void> &) {
            // Only the flag is left to clear here; beginEnvironmentOperation() has already emptied
            // environmentFailure.
            state_.environmentPreparing = false;
            publish();
        });
    });
}

// Installs the declared dependencies and then the editor tools in a single job. The outcome has
// three cases: an error means the dependencies failed, a value holding an error means only the
// tools did, and an empty value means both steps succeeded.
void QuelboPackagesController::installProjectDependencies()
{
    if (!trustedForEnvironmentOperation([this] { installProjectDependencies(); }))
        return;
    if (!beginEnvironmentOperation(QStringLiteral("Installing declared project dependencies\u2026")))
        return;
    // The Helper's own "✓ installed" lines are left out: success is said
    // once the refreshed environment shows the dependencies installed.
    const auto progress = [shown = environmentProgress()](const QString &text) {
        if (!text.startsWith(u'\u2713'))
            shown(text);
    };
    // The dependencies, then the editor tools the .venv is brought up to:
    // a failure of the tools is not one of the dependencies.
    using Outcome = QuelboHelperClient::Result<std::optional<QuelboExternalHelperError>>;
    request(quelboPackagesModelLog(), QStringLiteral("pip install of the project dependencies"),
            [project = projectURL(), custom = customInterpreterPath(), progress](QuelboHelperClient &helper) -> Outcome {
        // A failure here ends the job, and the editor tools are not tried.
        if (auto installed = helper.environment().installProjectDependencies(project, custom, progress); !installed)
            return std::unexpected(installed.error());
        // The error is returned as a value, not as a failure. If only Pyright cannot be installed,
        // the reply still goes on to report the dependencies and adds a note about the tools.
        if (auto prepared = helper.environment().prepareProjectEnvironment(project, custom, progress); !prepared)
            return std::optional(prepared.error());
        return std::optional<QuelboExternalHelperError>();
    }, [this](const Outcome &result) {
        if (!result) {
            // pip's own reason where the install was asked for, and the
            // environment read again: part of it may have been installed.
            const QString reason = QuelboServicesRules::pipFailureReason(describe(result.error()));
            window_.showRunMessage(QStringLiteral("The project dependencies were not installed:\n") + reason + u'\n');
            QuelboFuture::whenFinished(refreshPackageEnvironment(), this, [this, reason](const QFuture<void> &) {
                // The status bar gets the first line only: of "No match for demo\nCheck the name"
                // it shows "No match for demo". The full reason has already gone to the run
                // output.
                failEnvironmentOperation(QStringLiteral("Installing the project dependencies failed: ") + reason.section(u'\n', 0, 0));
            });
            return;
        }
        if (*result)
            quelboLogHelperFailure(quelboPackagesModelLog(), QStringLiteral("pip install of the editor tools"), **result);
        const std::optional<QString> tools =
            *result ? std::optional(QuelboServicesRules::pipFailureReason(describe(**result))) : std::nullopt;
        // A custom or Helper interpreter stays as chosen.
        if (project().projectStore().project.interpreterMode == QuelboInterpreterMode::embedded)
            setInterpreterModeToHelperEnvironment();
        QuelboFuture::whenFinished(refreshPackageEnvironment(), this, [this, tools](const QFuture<void> &) {
            // Read inside the continuation, so that it is the snapshot left after the refresh and
            // not the one from before the install.
            const auto &snapshot = window_.helper.state().projectNeedSnapshot;
            const QString toolsNote = tools ? QStringLiteral("The editor tools (pytest, coverage, Pyright) were not installed:\n")
                    + *tools + u'\n'
                                            : QString();
            // Said only once the environment shows them installed.
            QString said;
            // An empty list of missing dependencies is reported as success; with numpy and scipy
            // missing, the message ends in "still lacks: numpy, scipy". Without a snapshot or a
            // dependency status nothing is said about the dependencies.
            if (snapshot && snapshot->dependencyStatus && snapshot->dependencyStatus->missingDependencies.isEmpty()) {
                said = QStringLiteral("Project dependencies installed. Run the file again.");
                window_.showStatus(QStringLiteral("\u2713 Project dependencies installed"));
            } else if (snapshot && snapshot->dependencyStatus) {
                said = QStringLiteral("pip finished, but the project environment still lacks: ")
                    + snapshot->dependencyStatus->missingDependencies.join(QStringLiteral(", "));
                window_.showStatus(said);
            }
            // The line break goes in only when both parts are there; a note about the tools can
            // stand alone.
            if (!said.isEmpty() || tools)
                window_.showRunMessage(said + (said.isEmpty() || !tools ? QString() : QStringLiteral("\n")) + toolsNote);
            state_.environmentPreparing = false;
            // Only a failure of the tools is kept as the environment's failure; dependencies still
            // missing are told in the messages above.
            state_.environmentFailure = tools ? std::optional(toolsNote.trimmed()) : std::nullopt;
            publish();
        });
    });
}

// Installs a single tool into the project's environment. The package name goes to pip and the log,
// the display name to the status line; both are copied into the callback, so the same install
// resumes after the trust question.
void QuelboPackagesController::installProjectTool(const QString &package, const QString &displayName)
{
    if (!trustedForEnvironmentOperation([this, package, displayName] { installProjectTool(package, displayName); }))
        return;
    if (!beginEnvironmentOperation(QStringLiteral("Installing ") + displayName + QStringLiteral("\u2026")))
        return;
    request(quelboPackagesModelLog(), QStringLiteral("pip install ") + package,
            [package, project = projectURL(), custom = customInterpreterPath(), progress = environmentProgress()](
                QuelboHelperClient &helper) { return helper.environment().installPackage(package, project, custom, progress); },
            [this](const QuelboHelperClient::Result<std::pair<QString, QString>> &result) {
                if (!result) {
                    failEnvironmentOperation(QuelboServicesRules::environmentFailureReason(describe(result.error())));
                    return;
                }
                // Unlike the full set-up, a tool install changes the interpreter mode only if it
                // brought the .venv into being.
                selectEnvironmentMadeByOperation();
                QuelboFuture::whenFinished(refreshPackageEnvironment(), this, [this](const QFuture<void> &) {
                    state_.environmentPreparing = false;
                    publish();
                });
            });
}

// ---- Package sources ------------------------------------------------------------------------

QStringList QuelboPackagesController::packageRepositories() const
{
    // Holds just the sources the project added; the default one is not among them.
    return project().projectStore().project.packageManagerState.additionalIndexURLs;
}

// Returns the text of an error for an address that is not accepted, with nothing stored, or an
// empty value once the source is saved.
std::optional<QString> QuelboPackagesController::addPackageRepository(const QString &text)
{
    auto &store = project().projectStore();
    auto &urls = store.project.packageManagerState.additionalIndexURLs;
    const auto normalized = QuelboServicesRules::normalizedPackageRepository(text, urls);
    if (!normalized)
        return normalized.error();
    // urls refers to the list inside the project store, so this line already changes the project
    // and save() then writes it. The sorted order is also the one in which the sources are listed
    // and handed to pip.
    urls = QuelboServicesRules::sortedPackageRepositories(urls << *normalized);
    store.save();
    publish();
    return std::nullopt;
}

// Matches the whole address exactly, so it has to be passed in its stored form. An address that is
// not in the list removes nothing.
void QuelboPackagesController::removePackageRepository(const QString &url)
{
    auto &store = project().projectStore();
    store.project.packageManagerState.additionalIndexURLs.removeAll(url);
    store.save();
    publish();
}
