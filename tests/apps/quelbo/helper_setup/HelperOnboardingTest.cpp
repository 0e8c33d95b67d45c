/*
 * Drives the onboarding model, the content made from it and the dialog that shows it, against a
 * Helper played by the fixture. A test sets status and release, builds a model, starts an
 * operation and calls settle, then reads the model's state, a freshly made Content or the widgets.
 * The services read the fixture's fields when they are called, so changing a field and refreshing
 * plays a change in the outside world. Counters record how often the model asked for work.
 */
#include "HelperSetupTestSupport.h"
#include "apps/quelbo/helper_setup/QuelboHelperInstallerDownload.h"
#include "apps/quelbo/helper_setup/QuelboHelperOnboardingContent.h"
#include "apps/quelbo/helper_setup/views/QuelboHelperOnboardingDialog.h"
#include "apps/quelbo/helper_setup/QuelboHelperOnboardingModel.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdateCoordinator.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPromise>
#include <QPointer>
#include <QAccessible>
#include <QPushButton>
#include <QTest>

using Content = QuelboHelperOnboardingContent;
using Model = QuelboHelperOnboardingModel;
using HelperStatus = QuelboHelperWire::HelperStatus;
using HelperRelease = QuelboHelperWire::HelperRelease;

namespace {

// A project folder declaring two dependencies, a coordinator answering as
// the test says, and a Helper whose environment and preparation are played.
class OnboardingTest : public TempHomeTest {
protected:
    // The folder's name appears in the expected subtitle, and the two requirements give the "0/2"
    // and the list of missing packages.
    void SetUp() override
    {
        project = home.path() + QStringLiteral("/MyApp");
        QDir().mkpath(project);
        QFile requirements(project + QStringLiteral("/requirements.txt"));
        ASSERT_TRUE(requirements.open(QIODevice::WriteOnly));
        requirements.write("requests\nrich\n");
        // Closed here so that both lines are on disk before a model reads the file.
        requirements.close();
        QuelboHelperUpdateCoordinator::Services c;
        // Both lambdas capture the fixture and read its field at each call, so a test can change
        // the answer under a living model.
        c.requestStatus = [this] { return ready(status); };
        c.requestLatestRelease = [this] { return ready(release); };
        c.installerDownload = &download;
        // Drops the continuation, so whatever the coordinator puts off does not run during a test.
        c.wait = [](int, std::function<void()>) {};
        updates = std::make_unique<QuelboHelperUpdateCoordinator>(c);
    }

    // The model gets bare pointers and lambdas bound to the fixture, so it must not outlive the
    // fixture. SetUp has to run first, as it creates updates.
    Model::Services services()
    {
        Model::Services s;
        s.updates = updates.get();
        s.download = &download;
        // Counted so a test can show that no question was sent while there was no Helper.
        s.projectEnvironment = [this](const QUrl &, const std::optional<QString> &) {
            ++environmentRequests;
            return ready(Model::Result<Model::ProjectEnvironment>(environment));
        };
        // Ends in one of three ways, checked in this order: held open by the test, failed, or
        // succeeded at once. The count goes up first, so it counts attempts, not successes.
        s.prepareProject = [this](const QUrl &, const std::optional<QString> &) {
            ++preparations;
            if (heldPreparation) {
                // The future is handed out while still running; the test later adds the result and
                // finishes it.
                heldPreparation->start();
                return heldPreparation->future();
            }
            if (preparationFails)
                return ready(Model::Result<Model::ProjectEnvironment>(std::unexpected(QStringLiteral("pip failed"))));
            // The success is written to the shared environment too, so a later environment request
            // agrees with the result returned here.
            environment.venvExists = true;
            environment.installedPackages = QStringList{QStringLiteral("requests"), QStringLiteral("rich")};
            return ready(Model::Result<Model::ProjectEnvironment>(environment));
        };
        s.uninstall = [this] {
            // Clearing status means the next status request finds no Helper, as after a real
            // removal.
            status.reset();
            return ready(Model::Result<QString>(QStringLiteral("Quelbo Helper is removing itself.")));
        };
        s.markInterpreterModeExplicit = [this] { ++explicitMarks; };
        // The opposite of the coordinator's wait: the continuation runs immediately, so the
        // model's delays cost no time.
        s.wait = [](int, std::function<void()> then) { then(); };
        return s;
    }

    // Takes its picture of the Helper from status at this moment, so a test sets status before
    // calling. Without a project the URL stays unset.
    std::unique_ptr<Model> model(bool withProject, std::optional<QString> requiredVersion = std::nullopt,
                                 std::optional<QString> capability = std::nullopt)
    {
        Model::Inputs in;
        in.helperAvailable = status.has_value();
        in.helperVersion = status ? status->version : std::nullopt;
        if (withProject)
            in.projectURL = QUrl::fromLocalFile(project);
        in.projectStore = &store;
        in.requiredVersion = std::move(requiredVersion);
        in.requiredCapability = std::move(capability);
        return std::make_unique<Model>(in, services());
    }

    // Needed after each operation a test starts, before its outcome is read. It waits up to five
    // seconds for the model to stop being busy, then delivers the events still queued. A timeout
    // is recorded as a failure but does not end the test.
    static void settle(Model &m)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m.isSheetBusy(); }, 5000));
        QCoreApplication::processEvents();
    }

    QString project;
    QuelboProjectStore store;
    // Shared by the coordinator and the model. It is declared before updates because members are
    // destroyed in reverse order, and updates holds a pointer to it.
    QuelboHelperInstallerDownload download{QuelboHelperInstallerDownload::Services{}};
    std::unique_ptr<QuelboHelperUpdateCoordinator> updates;
    // Empty means no Helper is running; likewise an empty release means none is known.
    std::optional<HelperStatus> status;
    std::optional<HelperRelease> release;
    Model::ProjectEnvironment environment;
    bool preparationFails = false;
    // When set, preparing the project runs until the test finishes it.
    std::shared_ptr<QPromise<Model::Result<Model::ProjectEnvironment>>> heldPreparation;
    int environmentRequests = 0;
    int preparations = 0;
    int explicitMarks = 0;
};

} // namespace

TEST_F(OnboardingTest, VersionConditionsCompareDigitsByValue)
{
    // Compared as text, "0.10.0" would sort before "0.5.0"; by value 10 is more than 5, so it
    // meets the requirement. The same row offers release 0.4.0, which is below 0.5.0 and so not
    // compatible, although the installed Helper is good enough. With nothing required, having no
    // Helper and no release still counts as met and compatible.
    const struct {
        const char *name;
        std::optional<QString> installed;
        std::optional<QString> required;
        std::optional<QString> released;
        bool meets;
        bool compatible;
        bool terminal;
    } cases[] = {
        {"nothing required", std::nullopt, std::nullopt, std::nullopt, true, true, false},
        {"0.10.0 meets 0.5.0", QStringLiteral("0.10.0"), QStringLiteral("0.5.0"), QStringLiteral("0.4.0"), true, false, true},
        {"no Helper does not meet", std::nullopt, QStringLiteral("0.5.0"), QStringLiteral("0.6.0"), false, true, false},
        {"0.2.9 has no terminal", QStringLiteral("0.2.9"), std::nullopt, std::nullopt, true, true, false},
        {"0.3.1 has the terminal", QStringLiteral("0.3.1"), std::nullopt, std::nullopt, true, true, true},
    };
    for (const auto &c : cases) {
        // Set before the model is built, since model() copies the version from status. A new model
        // for each case keeps one row's findings out of the next.
        status = c.installed ? std::optional(running(*c.installed)) : std::nullopt;
        release = c.released ? std::optional(releaseOf(*c.released)) : std::nullopt;
        auto m = model(false, c.required);
        m->refresh(true);
        settle(*m);
        EXPECT_EQ(m->meetsRequiredVersion(), c.meets) << c.name;
        EXPECT_EQ(m->compatibleReleaseAvailable(), c.compatible) << c.name;
        EXPECT_EQ(m->supportsTerminal(), c.terminal) << c.name;
    }
}

// Follows one model through three stages: no Helper, a running Helper with an unprepared project,
// and a finished setup.
TEST_F(OnboardingTest, TheStepsFollowTheHelperTheVenvAndTheDependencies)
{
    // No Helper, no release known: everything waits for the Helper.
    auto m = model(true);
    m->refresh(true);
    settle(*m);
    Content c = Content::make(*m);
    EXPECT_EQ(c.header.title, QStringLiteral("Add Full Project Support"));
    EXPECT_EQ(c.header.subtitle, QStringLiteral("Optional setup for MyApp; built-in Python remains available"));
    ASSERT_EQ(c.steps.size(), 3);
    EXPECT_FALSE(c.steps[0].done);
    EXPECT_EQ(c.steps[0].trailingText, QStringLiteral("Use the button below to download"));
    EXPECT_EQ(c.steps[1].trailingText, QStringLiteral("Waiting for Helper"));
    EXPECT_EQ(c.steps[2].trailingText, QStringLiteral("0/2"));
    // The button offers the installer even though it cannot be pressed; its help text gives the
    // reason.
    EXPECT_EQ(c.footer.primary, Content::Primary::installer);
    EXPECT_EQ(c.footer.primaryTitle, QStringLiteral("Download Helper"));
    EXPECT_FALSE(c.footer.primaryEnabled) << "no release to download";
    EXPECT_EQ(c.footer.primaryHelp, QStringLiteral("Verified Helper release information is temporarily unavailable."));
    EXPECT_EQ(environmentRequests, 0) << "no Helper is asked";

    // The Helper runs: the project is prepared in one action.
    status = running(QStringLiteral("1.2.0"));
    release = releaseOf(QStringLiteral("1.2.0"));
    // The same model learns of the new Helper through this refresh.
    m->refresh(true);
    settle(*m);
    // Made again after each change, because a Content describes the model as it was when made.
    c = Content::make(*m);
    EXPECT_TRUE(c.steps[0].done);
    EXPECT_EQ(c.steps[0].trailingText, QStringLiteral("Running 1.2.0"));
    EXPECT_EQ(c.steps[0].detail, QStringLiteral("The Helper is installed and ready. Version 1.2.0 is up to date."));
    EXPECT_EQ(c.steps[1].trailingText, QStringLiteral("Created during setup"));
    EXPECT_EQ(c.steps[2].detail, QStringLiteral("Missing: requests, rich. Installation can take several minutes for large packages such as PyTorch."));
    EXPECT_EQ(c.footer.primary, Content::Primary::preparation);
    EXPECT_EQ(c.footer.primaryTitle, QStringLiteral("Create .venv & Install"));
    EXPECT_TRUE(c.footer.showUninstall);

    // One call covers both remaining steps: the played service creates the venv and installs both
    // packages together.
    m->prepareProject();
    settle(*m);
    c = Content::make(*m);
    EXPECT_EQ(preparations, 1);
    EXPECT_TRUE(m->isSetupComplete());
    EXPECT_TRUE(c.ready);
    EXPECT_TRUE(c.header.complete);
    EXPECT_EQ(c.footer.primary, Content::Primary::done);
    EXPECT_EQ(m->state().operationMessage, QStringLiteral("Setup complete. This project is ready to run."));
    // Success also switches the project to the venv and marks that choice as explicit, exactly
    // once.
    EXPECT_EQ(store.project.interpreterMode, QuelboInterpreterMode::helperVirtualEnvironment);
    EXPECT_EQ(explicitMarks, 1);
}

TEST_F(OnboardingTest, AFailedPreparationSaysWhyAndChangesNothing)
{
    status = running(QStringLiteral("1.2.0"));
    preparationFails = true;
    // Set to a known value first, so that finding it again afterwards shows the failure did not
    // switch the mode.
    store.project.interpreterMode = QuelboInterpreterMode::embedded;
    auto m = model(true);
    m->refresh(false);
    settle(*m);
    m->prepareProject();
    settle(*m);
    EXPECT_EQ(m->state().operationError, QStringLiteral("pip failed"));
    EXPECT_EQ(m->state().operationMessage, std::nullopt);
    // The flag must be cleared on the failure path as well, or the sheet would stay busy.
    EXPECT_FALSE(m->state().isPreparingProject);
    EXPECT_EQ(store.project.interpreterMode, QuelboInterpreterMode::embedded);
    EXPECT_EQ(explicitMarks, 0);
}

// Installed 0.2.0 and released 0.2.5 are both below the required 0.3.0, so there is nothing useful
// to install: the step offers a check and the main button is pending. Once 0.3.2 is released, the
// main button turns into the update.
TEST_F(OnboardingTest, AnOlderHelperThanAFeatureNeedsAsksForTheUpdate)
{
    status = running(QStringLiteral("0.2.0"));
    release = releaseOf(QStringLiteral("0.2.5"));
    auto m = model(true, QStringLiteral("0.3.0"), QStringLiteral("Terminal"));
    m->refresh(true);
    settle(*m);
    Content c = Content::make(*m);
    EXPECT_EQ(c.header.title, QStringLiteral("Enable Terminal"));
    EXPECT_EQ(c.header.subtitle, QStringLiteral("Terminal needs the optional Helper 0.3.0 or later"));
    EXPECT_EQ(c.steps[0].title, QStringLiteral("Update the optional Helper"));
    EXPECT_EQ(c.steps[0].trailing, Content::Trailing::checkForUpdate);
    EXPECT_EQ(c.footer.primary, Content::Primary::pending);
    // The message names the release that was found, so the user sees why it does not help.
    m->checkForCompatibleUpdate();
    settle(*m);
    EXPECT_EQ(m->state().operationMessage,
              QStringLiteral("No compatible update is available yet. The stable channel currently provides Helper 0.2.5."));

    release = releaseOf(QStringLiteral("0.3.2"));
    m->refresh(true);
    settle(*m);
    c = Content::make(*m);
    EXPECT_EQ(c.footer.primary, Content::Primary::installer);
    EXPECT_EQ(c.footer.primaryTitle, QStringLiteral("Update Helper"));
    EXPECT_TRUE(c.footer.primaryEnabled);
}

// The steps are kept while they show the same: the Check for Update button
// the user stands on keeps the keyboard while the dialog asks about an
// uninstall and the question is turned down.
TEST_F(OnboardingTest, TheStepTheUserStandsOnKeepsTheKeyboardAcrossAnUpdate)
{
    status = running(QStringLiteral("0.2.0"));
    release = releaseOf(QStringLiteral("0.2.5"));
    // This release() is the smart pointer's, not the fixture's field: it gives up ownership and
    // passes the bare pointer to the dialog.
    QuelboHelperOnboardingDialog dialog(model(true, QStringLiteral("0.3.0"), QStringLiteral("Terminal")).release());
    dialog.show();
    settle(dialog.model());
    dialog.activateWindow();
    // A widget only has the application's focus while its window is active, so the focus checks
    // below depend on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // A QPointer turns null when its button is deleted, which is how the test notices a rebuilt
    // step.
    QPointer<QPushButton> check;
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->text() == u"Check for Update")
            check = button;
    ASSERT_TRUE(check);
    check->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), check.data());

    // Asking and declining both change the model's state, giving the dialog two occasions to
    // rebuild its steps.
    dialog.model().askToUninstall();
    ASSERT_TRUE(dialog.model().state().showingUninstallConfirmation);
    dialog.model().answerUninstall(false);
    // Widgets passed to deleteLater survive until this event is handled. Forcing it now makes a
    // replaced button really disappear, so that check would be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(check) << "the step was made again";
    EXPECT_EQ(QApplication::focusWidget(), check.data());
    EXPECT_TRUE(dialog.shownTexts().contains(QStringLiteral("Update the optional Helper")));
}

// In a Qt button text a single ampersand marks a shortcut letter and is not drawn. The accessible
// name has that marking resolved, so it is compared here instead of text(), which may hold a
// doubled ampersand.
TEST_F(OnboardingTest, ThePrimaryButtonShowsItsAmpersand)
{
    status = running(QStringLiteral("1.2.0"));
    release = releaseOf(QStringLiteral("1.2.0"));
    QuelboHelperOnboardingDialog dialog(model(true).release());
    dialog.show();
    dialog.model().refresh(true);
    settle(dialog.model());
    // Makes sure the dialog is in the state whose title has the ampersand before looking for it.
    ASSERT_EQ(Content::make(dialog.model()).footer.primary, Content::Primary::preparation);
    QStringList shown;
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->isVisible())
            if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button))
                shown << face->text(QAccessible::Name);
    EXPECT_TRUE(shown.contains(QStringLiteral("Create .venv & Install"))) << shown.join(u'|').toStdString();
}

TEST_F(OnboardingTest, UninstallAsksThenReportsTheHelpersAnswer)
{
    status = running(QStringLiteral("1.0.0"));
    auto m = model(true);
    QuelboHelperOnboardingDialog dialog(m.release());
    dialog.show();
    settle(dialog.model());
    ASSERT_TRUE(dialog.uninstallButton()->isVisible());
    // An answer of no, given before any question was asked, must leave the Helper in place.
    dialog.model().answerUninstall(false);
    EXPECT_TRUE(dialog.model().state().helperAvailable) << "cancelled: nothing sent";
    dialog.model().askToUninstall();
    EXPECT_TRUE(dialog.model().state().showingUninstallConfirmation);
    // Runs the played uninstall, which clears status; the checks below see the Helper gone and its
    // button hidden with it.
    dialog.model().answerUninstall(true);
    settle(dialog.model());
    EXPECT_FALSE(dialog.model().state().helperAvailable);
    EXPECT_EQ(dialog.model().state().operationMessage, QStringLiteral("Quelbo Helper is removing itself."));
    EXPECT_EQ(dialog.model().state().projectEnvironmentExists, false);
    EXPECT_FALSE(dialog.uninstallButton()->isVisible());
    EXPECT_TRUE(dialog.shownTexts().contains(QStringLiteral("Quelbo Helper is removing itself.")));
}

// While the dialog works, its header shows a small turning spinner in the
// theme's colours, gone once the work ends. QUELBO_SCREENSHOT_DIR keeps the
// pictures, light and dark, for a look.
TEST_F(OnboardingTest, TheHeaderShowsASpinnerWhileBusy)
{
    QTemporaryDir scratch;
    // Without the variable the pictures go to the scratch folder and vanish with it at the end of
    // the test.
    const QString folder = qEnvironmentVariableIsEmpty("QUELBO_SCREENSHOT_DIR") ? scratch.path()
                                                                               : qEnvironmentVariable("QUELBO_SCREENSHOT_DIR");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    status = running(QStringLiteral("1.2.0"));
    release = releaseOf(QStringLiteral("1.2.0"));
    for (const bool dark : {false, true}) {
        if (dark)
            QuelboThemeManager::applyDarkAppearance();
        else
            QApplication::setPalette(QApplication::style()->standardPalette());
        // A promise can be finished only once, so each appearance gets its own.
        heldPreparation = std::make_shared<QPromise<Model::Result<Model::ProjectEnvironment>>>();
        QuelboHelperOnboardingDialog dialog(model(true).release());
        dialog.show();
        settle(dialog.model());
        QuelboSpinner *spinner = dialog.busyIndicator();
        EXPECT_FALSE(spinner->isVisible()) << "idle";

        dialog.model().prepareProject();
        // Only events are processed here: settle would wait for the work to end, and the held
        // promise keeps it going.
        QCoreApplication::processEvents();
        ASSERT_TRUE(dialog.model().isSheetBusy());
        ASSERT_TRUE(spinner->isVisible());
        EXPECT_TRUE(spinner->isTurning());
        EXPECT_EQ(spinner->size(), QSize(16, 16));
        // At the header's right end, beside the title and above the buttons.
        EXPECT_GT(spinner->mapTo(&dialog, QPoint(0, 0)).x(), dialog.titleLabel()->mapTo(&dialog, QPoint(0, 0)).x());
        EXPECT_LT(spinner->mapTo(&dialog, QPoint(0, 0)).y(), dialog.primaryButton()->mapTo(&dialog, QPoint(0, 0)).y());
        // Its arc is drawn in the theme's text tone, visible on the dialog's background.
        const QImage picture = spinner->grab().toImage();
        const QColor background = dialog.palette().color(QPalette::Window);
        // Lightness runs from 0 to 255. One pixel more than 40 away from the background is enough,
        // and both loops stop at the first one found.
        bool inked = false;
        for (int y = 0; y < picture.height() && !inked; ++y)
            for (int x = 0; x < picture.width() && !inked; ++x)
                inked = qAbs(QColor(picture.pixel(x, y)).lightness() - background.lightness()) > 40;
        EXPECT_TRUE(inked) << (dark ? "dark" : "light");
        // The steps just rebuilt: the old ones go before the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.grab().save(QDir(folder).filePath(QStringLiteral("helper-setup-busy-%1.png").arg(dark ? "dark" : "light"))));

        // The held path returns before the fixture's environment is updated, so the finished
        // result is built here from a copy. The shared environment stays unprepared for the dark
        // pass.
        Model::ProjectEnvironment prepared = environment;
        prepared.venvExists = true;
        prepared.installedPackages = QStringList{QStringLiteral("requests"), QStringLiteral("rich")};
        // The result goes in before finish, since a finished promise takes no more results.
        heldPreparation->addResult(Model::Result<Model::ProjectEnvironment>(prepared));
        heldPreparation->finish();
        settle(dialog.model());
        EXPECT_FALSE(spinner->isVisible()) << "done";
        EXPECT_FALSE(spinner->isTurning());
    }
    // Left set, it would hold back any later preparation in this fixture. The palette belongs to
    // the whole application, so it is put back for the tests that follow.
    heldPreparation.reset();
    QApplication::setPalette(QApplication::style()->standardPalette());
}
