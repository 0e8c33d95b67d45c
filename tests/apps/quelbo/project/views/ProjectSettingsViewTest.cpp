/*
 * Drives the real settings widgets with simulated clicks and keys, then checks the labels, the
 * edit state and what reached the host. The host's actions are lambdas that record their calls in
 * the fixture. Refresh and install return futures whose promises the test holds, so it can look at
 * the dialog while a request is pending and choose the answer. Answers reach the view through the
 * event loop: a test finishes the promise, calls settle() and then checks. Changes to the project
 * or snapshot have to come before open(), which builds the view from them.
 */
#include "apps/quelbo/project/QuelboProject.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/views/QuelboProjectEditorSettingsView.h"
#include "apps/quelbo/project/views/QuelboProjectInterpreterSettingsView.h"
#include "apps/quelbo/project/views/QuelboProjectRunSettingsView.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsFooter.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsHeader.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsPathField.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsValueRow.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsView.h"
#include "apps/quelbo/project/views/QuelboProjectTaskSettingsView.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/project/QuelboRunConfigurationListModel.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QContextMenuEvent>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// The settings dialog as a user drives it: typing, switching sections,
// saving, the Helper refresh and the Pyright install, with the host's
// actions played by promises the test settles.

namespace {

using View = QuelboProjectSettingsView;

// The view is a local variable of each test, so it is destroyed before the lists and promises
// here. Its actions capture the fixture and rely on that order.
class ProjectSettingsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = QDir(dir.path()).canonicalPath();
        QFile script(root + "/main.py");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // With no saved configuration the dialog still opens with one row, the current editor. Row
        // counts in the tests below include it.
        project.runConfigurations = {};
        snapshot.projectPath = root;
        snapshot.interpreterPath = "Embedded runtime";
        snapshot.pythonVersion = "Python 3.11.2";
    }

    // Builds the view without showing it. Clicks and keys sent straight to a widget work that way;
    // tests that need focus or a window on screen call show() themselves.
    std::unique_ptr<View> open(QuelboProjectSettingsSection section = QuelboProjectSettingsSection::interpreter)
    {
        View::Actions actions;
        actions.save = [this](const QuelboProjectSettingsResult &r) -> std::expected<void, QString> {
            saved << r;
            // An empty expected means that the save succeeded.
            return {};
        };
        actions.cancel = [this] { ++cancels; };
        actions.refreshHelperStatus = [this] {
            // QPromise can be moved but not copied, so the list holds shared pointers. They also
            // let a test answer after the view is gone.
            refreshes << std::make_shared<QPromise<View::HelperStatus>>();
            // Started before the future is handed out, so the view receives a request that is
            // already running and stays so until the test finishes it.
            refreshes.last()->start();
            return refreshes.last()->future();
        };
        actions.installPyright = [this](QuelboInterpreterMode mode, const QString &) {
            // Records the mode the view asks for, which shows whether it switched modes before or
            // after the request.
            installModes << mode;
            installs << std::make_shared<QPromise<View::InstallOutcome>>();
            installs.last()->start();
            return installs.last()->future();
        };
        View::Panels panels;
        // The panels return at once where a file dialog would wait for the user. They read chosen
        // when clicked, so a test can change it after the view is open.
        panels.chooseScript = [this](const std::optional<QString> &) { return chosen; };
        panels.chooseDirectory = [this](const QString &, const QString &) { return chosen; };
        panels.chooseInterpreter = [this] { return chosen; };
        auto view = std::make_unique<View>(QuelboProjectSettingsInitialState::make(project, snapshot), section,
                                           QuelboProjectAccessStatus::active, actions, nullptr, panels);
        view->resize(800, 580);
        return view;
    }

    QTemporaryDir dir;
    QString root;
    QuelboProject project;
    QuelboProjectSnapshot snapshot;
    QList<QuelboProjectSettingsResult> saved;
    int cancels = 0;
    QList<std::shared_ptr<QPromise<View::HelperStatus>>> refreshes;
    QList<std::shared_ptr<QPromise<View::InstallOutcome>>> installs;
    QList<QuelboInterpreterMode> installModes;
    // Empty means that the user closed the panel without a choice.
    std::optional<QString> chosen;
};

// Handling one event can post another, so a single pass may stop halfway through a chain. A fixed
// number of passes covers the chains used here and cannot hang; it does not wait for work that
// takes time.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

TEST_F(ProjectSettingsViewTest, TypedRunConfigurationIsSavedAsLists)
{
    auto view = open(QuelboProjectSettingsSection::run);
    EXPECT_EQ(view->header()->titleLabel()->text(), "Run/Debug Configurations");
    auto *run = view->runView();
    ASSERT_EQ(run->configurations().rowCount(), 1);
    QTest::mouseClick(run->addButton(), Qt::LeftButton);
    settle();
    // Fatal, since the rest types into the added configuration and would otherwise change the
    // current editor's.
    ASSERT_EQ(run->configurations().rowCount(), 2);
    EXPECT_EQ(run->nameField()->text(), "Python");

    // A new configuration has an empty script field, so the typed text is the whole entry. It is
    // relative and is found in the project folder, which is why the status reads "Ready".
    QTest::keyClicks(run->scriptField()->field(), "main.py");
    QTest::keyClicks(run->argumentsField(), "--n 3 \"a b\"");
    run->environmentField()->setFocus();
    QTest::keyClicks(run->environmentField(), "DEBUG=1");
    EXPECT_EQ(run->scriptStatus()->value(), "Ready");
    // Counts parsed arguments, not words: "a b" is quoted, so the text gives --n, 3 and a b.
    EXPECT_EQ(run->argumentsStatus()->value(), "3 arguments");
    EXPECT_EQ(run->environmentStatus()->value(), "1 variable");
    // A disabled button would swallow the click, and the failure would then show up as an empty
    // list of saves.
    ASSERT_TRUE(view->footer()->saveButton()->isEnabled());

    QTest::mouseClick(view->footer()->saveButton(), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1);
    const auto &result = saved.first();
    const auto &added = result.runConfigurations.last();
    // The added configuration was still being edited at the time of the save, so it becomes the
    // active one, not the first in the list.
    EXPECT_EQ(result.activeRunConfigurationID, added.id);
    EXPECT_EQ(added.scriptPath, root + "/main.py");
    EXPECT_EQ(added.arguments, (QStringList{"--n", "3", "a b"}));
    EXPECT_EQ(added.environmentVariables, (QMap<QString, QString>{{"DEBUG", "1"}}));
    EXPECT_EQ(cancels, 0);
}

TEST_F(ProjectSettingsViewTest, SaveWaitsForAValidFormAndSaysWhy)
{
    auto view = open(QuelboProjectSettingsSection::run);
    auto *run = view->runView();
    // Clears the field by key, as a user would, so the check runs on the edit itself and not on a
    // change of focus.
    run->nameField()->selectAll();
    QTest::keyClick(run->nameField(), Qt::Key_Delete);
    auto *save = view->footer()->saveButton();
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->toolTip(), "Enter a run configuration name before saving.");
    // Return presses the default button only when it is enabled.
    QTest::keyClick(run->nameField(), Qt::Key_Return);
    EXPECT_TRUE(saved.isEmpty());
    QTest::keyClicks(run->nameField(), "Main");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(save->toolTip(), "Save project settings");

    run->environmentField()->setPlainText("DEBUG=1\nNOPE");
    EXPECT_EQ(run->environmentStatus()->value(), "Invalid");
    EXPECT_EQ(run->environmentStatus()->label()->toolTip(), "Fix invalid environment variable entries on line 2. Use KEY=value.");
    EXPECT_EQ(save->toolTip(), "Fix invalid run environment entries before saving.");
    // Cancel has to work while the form is invalid, and it must not save on its way out.
    QTest::mouseClick(view->footer()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(ProjectSettingsViewTest, EditsSurviveSectionSwitches)
{
    auto view = open();
    EXPECT_EQ(view->header()->titleLabel()->text(), "Project Settings");
    // The third mode is the custom one; choosing it is what enables the path field.
    view->interpreterView()->modeButton(2)->click();
    EXPECT_TRUE(view->interpreterView()->customPathField()->field()->isEnabled());
    // The leading slash is left out on purpose, so the row asks for a full path and Save stays
    // blocked through the switches below.
    QTest::keyClicks(view->interpreterView()->customPathField()->field(), "usr/bin/python3");
    EXPECT_EQ(view->interpreterView()->statusRow()->value(), QString::fromUtf8("Enter a full path, starting with \u201c/\u201d."));
    view->sectionBar()->setCurrentIndex(2);
    EXPECT_EQ(view->state().selectedSection, QuelboProjectSettingsSection::tasks);
    // An open quote adds a second fault, in the section now on screen. The tooltip still names the
    // interpreter, as the order of the checks counts and not the visible section.
    QTest::keyClicks(view->taskView()->field(QuelboProjectTask::mypy), "'src");
    EXPECT_EQ(view->footer()->saveButton()->toolTip(), "Enter the full path to a custom Python executable before saving.");
    view->sectionBar()->setCurrentIndex(0);
    EXPECT_EQ(view->interpreterView()->customPathField()->text(), "usr/bin/python3");
    // The invalid text is kept as typed. Dropping it on a switch would lose the user's work
    // without a word.
    EXPECT_EQ(view->state().taskArgumentsTexts.value(QuelboProjectTask::mypy), "'src");
    // The pending interpreter shows in the editor section at once.
    EXPECT_EQ(view->editorView()->statusRow()->value(), "Helper required");
}

TEST_F(ProjectSettingsViewTest, ChooseWritesOnlyWhatThePanelGives)
{
    auto view = open(QuelboProjectSettingsSection::run);
    auto *field = view->runView()->workingDirectoryField();
    const QString before = field->text();
    // An abandoned choice must leave the field as it was and not clear it.
    chosen.reset();
    QTest::mouseClick(field->chooseButton(), Qt::LeftButton);
    EXPECT_EQ(field->text(), before);
    chosen = root;
    // Both folder fields get their answer from the same panel action, so this checks that the path
    // lands in the field whose button was pressed.
    QTest::mouseClick(view->runView()->terminalDirectoryField()->chooseButton(), Qt::LeftButton);
    EXPECT_EQ(view->state().terminalWorkingDirectoryPath, root);
    EXPECT_EQ(field->text(), before);
}

TEST_F(ProjectSettingsViewTest, RefreshRunsOnceAndAppliesTheAnswer)
{
    // Set before open(), since the view takes its mode from the project when it is built.
    project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    auto view = open();
    auto *refresh = view->interpreterView()->refreshButton();
    QTest::mouseClick(refresh, Qt::LeftButton);
    // The first click disabled the button, so this one does nothing. The direct call after it does
    // not pass through the button and shows that the view itself refuses a second request while
    // one is pending.
    QTest::mouseClick(refresh, Qt::LeftButton);
    view->refreshHelperStatus();
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_EQ(refresh->text(), "Refreshing");
    EXPECT_FALSE(refresh->isEnabled());
    // The tools are left out of this answer, while the environment and the Python version are
    // given, so the rows checked below have something to show.
    refreshes[0]->addResult(View::HelperStatus{true, "1.4.0", root + "/.venv", true, std::nullopt, "Python 3.12.1", root + "/.venv/bin/python",
                                               std::nullopt});
    refreshes[0]->finish();
    // finish() does not update the labels on the spot; the answer is applied once events are
    // processed.
    settle();
    EXPECT_EQ(refresh->text(), "Refresh");
    EXPECT_EQ(view->interpreterView()->virtualEnvironmentRow()->value(), "Ready");
    EXPECT_EQ(view->interpreterView()->pythonRow()->value(), "Python 3.12.1");
    EXPECT_EQ(view->interpreterView()->statusRow()->value(), "Project .venv uses Quelbo Helper.");
}

TEST_F(ProjectSettingsViewTest, AutomaticInstallHappensOnceAndShowsItsFailure)
{
    // Together with the four snapshot values below, this meets the conditions for an automatic
    // install. Each has to be in place before the view opens.
    project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    snapshot.helperAvailable = true;
    snapshot.virtualEnvironmentExists = true;
    snapshot.projectToolStatus.toolsInspected = true;
    snapshot.interpreterPath = root + "/.venv/bin/python";
    auto view = open(QuelboProjectSettingsSection::editor);
    // Nobody clicks here: the install starts by itself, and processing events gives it the chance
    // to.
    settle();
    ASSERT_EQ(installs.size(), 1);
    EXPECT_EQ(view->editorView()->installButton()->text(), QString::fromUtf8("Installing Pyright\u2026"));
    EXPECT_FALSE(view->editorView()->installButton()->isEnabled());
    // The failure travels as an ordinary result holding an error, so the view has to look inside
    // the answer and not just wait for it to finish.
    installs[0]->addResult(std::unexpected(QString("Start Quelbo Helper before installing project editor tools.")));
    installs[0]->finish();
    settle();
    EXPECT_EQ(view->editorView()->errorLabel()->text(), "Start Quelbo Helper before installing project editor tools.");
    EXPECT_FALSE(view->editorView()->errorLabel()->isHidden());
    // A changed fact does not start a second automatic install.
    view->editorView()->languageServerSwitch()->click();
    // The second click puts the switch back, so the conditions for an install are met once more
    // and the earlier attempt alone holds it back.
    view->editorView()->languageServerSwitch()->click();
    settle();
    EXPECT_EQ(installs.size(), 1);
    // The button still can.
    QTest::mouseClick(view->editorView()->installButton(), Qt::LeftButton);
    // The limit applies to the automatic path. A click starts a new request, and the old error is
    // hidden at once, before an answer comes.
    EXPECT_EQ(installs.size(), 2);
    EXPECT_TRUE(view->editorView()->errorLabel()->isHidden());
}

TEST_F(ProjectSettingsViewTest, InstallFromEmbeddedPreparesTheProjectEnvironment)
{
    snapshot.helperAvailable = true;
    snapshot.projectToolStatus.toolsInspected = true;
    auto view = open(QuelboProjectSettingsSection::editor);
    auto *button = view->editorView()->installButton();
    // Qt reads a single ampersand in a button's text as a shortcut mark, so a visible one is
    // written twice, and text() returns it that way.
    EXPECT_EQ(button->text(), "Use Project .venv && Install Pyright");
    QTest::mouseClick(button, Qt::LeftButton);
    // Comparing the whole list also proves that the click made exactly one request, and that the
    // mode had been switched before it was sent.
    ASSERT_EQ(installModes, QList<QuelboInterpreterMode>{QuelboInterpreterMode::helperVirtualEnvironment});
    EXPECT_EQ(view->state().interpreterMode, QuelboInterpreterMode::helperVirtualEnvironment);
    // The switched mode lives in the dialog's state. Without a save it does not reach the host, so
    // cancelling leaves the project's mode alone.
    QTest::mouseClick(view->footer()->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(ProjectSettingsViewTest, AnAnswerAfterTheDialogClosedGoesNowhere)
{
    auto view = open();
    view->refreshHelperStatus();
    ASSERT_EQ(refreshes.size(), 1);
    // The view goes away while its request is pending; the fixture still holds the promise, so the
    // answer can be sent afterwards.
    view.reset();
    refreshes[0]->addResult(View::HelperStatus{});
    refreshes[0]->finish();
    settle();
    // Getting here is the check: delivering the answer must not touch the destroyed view.
    SUCCEED();
}

TEST_F(ProjectSettingsViewTest, RowMenuRenameFocusesTheName)
{
    project.runConfigurations = {};
    auto view = open(QuelboProjectSettingsSection::run);
    // A widget gets keyboard focus once its window is visible, and hasFocus() is checked below.
    view->show();
    auto *run = view->runView();
    // Duplicating the current editor leaves its copy selected, so renaming the first row has to
    // change the selection as well.
    QTest::mouseClick(run->duplicateButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(run->configurations().rowCount(), 2);
    const QString first = view->state().runConfigurations.first().id;
    run->rename(first);
    settle();
    EXPECT_EQ(view->state().selectedRunConfigurationID, first);
    EXPECT_TRUE(run->nameField()->hasFocus());
    // Removes the selected row, which is now the first one. The copy stays behind and its name
    // moves into the form.
    QTest::mouseClick(run->removeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(run->configurations().rowCount(), 1);
    EXPECT_EQ(run->nameField()->text(), "Current Editor Copy");
}

TEST(ProjectSettingsControlsTest, ValueRowShowsPathsCompactlyOnlyWithARoot)
{
    QuelboProjectSettingsValueRow row;
    row.resize(400, 40);
    // An absolute path together with a root is shown as a location. The next two calls take away
    // one of these at a time.
    row.setStatus({"/home/u/p/.venv/bin/python", QuelboSettingsTone::primary, "help"}, QString("/home/u/p"));
    EXPECT_TRUE(row.showsLocation());
    row.setStatus({"/home/u/p/.venv/bin/python", QuelboSettingsTone::primary, "help"});
    EXPECT_FALSE(row.showsLocation());
    EXPECT_EQ(row.label()->toolTip(), "help");
    // The root is given, but the text does not start with a slash, so it is shown as it stands.
    row.setStatus({"~/p", QuelboSettingsTone::primary, "h"}, QString("/home/u/p"));
    EXPECT_FALSE(row.showsLocation());
    // No help at all and empty help differ: without any the tooltip repeats the value, while an
    // empty string asks for no tooltip.
    row.setPlain("value", QuelboSettingsTone::green, std::nullopt);
    EXPECT_EQ(row.label()->toolTip(), "value");
    row.setPlain("value", QuelboSettingsTone::green, QString());
    EXPECT_EQ(row.label()->toolTip(), "");
}

TEST(ProjectSettingsControlsTest, LongTextIsCutInTheMiddle)
{
    QFontMetrics metrics(QApplication::font());
    // 433 characters: 7 at the start, 60 times 7 in the middle and 6 at the end. That is far too
    // long to fit, so the text has to be cut.
    const QString path = "/start/" + QString("middle/").repeated(60) + "end.py";
    const QString fitted = QuelboProjectSettingsValueRow::fittedText(path, metrics, 200, 2);
    EXPECT_LT(fitted.size(), path.size());
    // Where the cut falls depends on the font in use, so the two ends are checked and not the
    // exact text. They carry what the reader needs: where the path starts and which file it names.
    EXPECT_TRUE(fitted.startsWith("/start/"));
    EXPECT_TRUE(fitted.endsWith("end.py"));
    EXPECT_EQ(QuelboProjectSettingsValueRow::fittedText("short", metrics, 200, 2), "short");
}

TEST(ProjectSettingsControlsTest, HeaderBadgeByAccess)
{
    using A = QuelboProjectAccessStatus;
    using T = QuelboSettingsTone;
    const struct {
        A status;
        QString symbol;
        T tone;
        bool openShown;
    } cases[] = {
        {A::active, "checkmark.shield", T::green, false},
        {A::bookmark, "checkmark.shield", T::green, false},
        {A::savedPath, "exclamationmark.triangle", T::orange, true},
        {A::bookmarkMissing, "exclamationmark.triangle", T::orange, true},
        {A::none, "folder", T::secondary, true},
    };
    int opened = 0;
    // The callback refers to opened, which is declared first and so outlives the header.
    QuelboProjectSettingsHeader header([&opened] { ++opened; });
    for (const auto &c : cases) {
        EXPECT_EQ(QuelboProjectSettingsHeader::badge(c.status), (QuelboProjectSettingsHeader::Badge{c.symbol, c.tone}));
        EXPECT_TRUE(QuelboIcons::imageName(c.symbol)) << c.symbol.toStdString();
        header.setContent("Project Settings", "p", "/p", c.status);
        // The header is not shown in this test, so isVisible() would be false in each row.
        // isHidden() tells whether the button itself was hidden.
        EXPECT_EQ(!header.openProjectButton()->isHidden(), c.openShown);
    }
    // Relies on the last row, which leaves the header at none with the button showing. A row added
    // after it must show the button too.
    QTest::mouseClick(header.openProjectButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

TEST(ProjectSettingsControlsTest, EverySymbolHasAnIcon)
{
    // A name without an image would leave a control blank at run time. The list is kept by hand,
    // so a symbol newly used in the dialog has to be added here.
    for (const char *symbol : {"folder", "plus", "minus", "doc.on.doc", "ellipsis", "pencil", "trash", "arrow.clockwise",
                               "arrow.down.circle", "chevron.left.forwardslash.chevron.right", "checkmark.shield",
                               "exclamationmark.triangle"})
        EXPECT_TRUE(QuelboIcons::imageName(symbol)) << symbol;
}

TEST_F(ProjectSettingsViewTest, TheConfigurationListIsUsedFromTheKeyboard)
{
    auto view = open(QuelboProjectSettingsSection::run);
    view->show();
    // Focus and keys depend on a window that is really on screen, so the test waits for it before
    // going on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto *run = view->runView();
    QTest::mouseClick(run->addButton(), Qt::LeftButton);
    QTest::mouseClick(run->addButton(), Qt::LeftButton);
    settle();
    // The current editor's row and the two added ones.
    ASSERT_EQ(run->configurations().rowCount(), 3);
    QuelboThemedListView *list = run->configurationList();
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Run configurations"));
    // The added one is edited and is the list's current row.
    const QString added = view->state().selectedRunConfigurationID;
    // Two things have to agree: the configuration being edited, known by its id, and the list's
    // current row, known by its position.
    EXPECT_EQ(run->configurations().keyAt(list->currentRow()), added);

    list->setFocus();
    // Moving the current row by key must also switch the form, just as a click would. Home, Down
    // and End check the first row, a step and the last row.
    QTest::keyClick(list, Qt::Key_Home);
    settle();
    const QString first = view->state().runConfigurations.first().id;
    EXPECT_EQ(view->state().selectedRunConfigurationID, first);
    EXPECT_EQ(run->nameField()->text(), view->state().runConfigurations.first().name);
    QTest::keyClick(list, Qt::Key_Down);
    settle();
    EXPECT_EQ(view->state().selectedRunConfigurationID, view->state().runConfigurations.at(1).id);
    QTest::keyClick(list, Qt::Key_End);
    settle();
    EXPECT_EQ(view->state().selectedRunConfigurationID, added);

    // Renaming the edited one changes its row in place: the others and the
    // current row stay.
    QSignalSpy reset(&run->configurations(), &QAbstractItemModel::modelReset);
    // The spies start here, after the rows above were added, so they see the rename and the
    // duplicate alone.
    QSignalSpy removed(&run->configurations(), &QAbstractItemModel::rowsRemoved);
    run->nameField()->setFocus();
    QTest::keyClicks(run->nameField(), "X");
    list->setFocus();
    // Duplicating first writes the typed name into its entry, so one click brings both a changed
    // row and a new one to the model.
    QTest::mouseClick(run->duplicateButton(), Qt::LeftButton);
    settle();
    // A reset or a removal would make the list lose its current row and scroll position, so the
    // model has to change and insert rows in place.
    EXPECT_TRUE(reset.isEmpty());
    EXPECT_TRUE(removed.isEmpty());
    ASSERT_EQ(run->configurations().rowCount(), 4);
    // Row 2 is the third one, the configuration that was edited when the X was typed.
    EXPECT_TRUE(run->configurations().rowAt(2).name.endsWith(u'X'));
    // The duplicate is edited now, and current in the list.
    EXPECT_EQ(run->configurations().keyAt(list->currentRow()), view->state().selectedRunConfigurationID);
    EXPECT_NE(view->state().selectedRunConfigurationID, added);
}

TEST_F(ProjectSettingsViewTest, RowMenuDeletesItsOwnRow)
{
    auto view = open(QuelboProjectSettingsSection::run);
    auto *run = view->runView();
    QTest::mouseClick(run->addButton(), Qt::LeftButton);
    ASSERT_EQ(run->configurations().rowCount(), 2);
    // Item views take mouse and menu events on their viewport, and visualRect() gives its position
    // in the viewport's coordinates, so the event is sent there.
    QWidget *rows = run->configurationList()->viewport();
    const QPoint inLast = run->configurationList()->visualRect(run->configurations().index(1)).center();
    QContextMenuEvent press(QContextMenuEvent::Mouse, inLast, rows->mapToGlobal(inLast));
    QApplication::sendEvent(rows, &press);
    // sendEvent() comes back with the menu still open, so the menu must not block in its own loop.
    // It is then looked up among the top-level widgets.
    QMenu *menu = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMenu *>(top); m && m->isVisible())
            menu = m;
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction *action : menu->actions())
        titles << action->text();
    // The empty title is the separator that sets Delete apart from the other actions.
    EXPECT_EQ(titles, (QStringList{"Rename", "Duplicate", "", "Delete"}));
    // Delete is the last action, as the titles above confirm. Triggering it directly avoids
    // depending on where the menu is placed.
    menu->actions().last()->trigger();
    menu->close();
    settle();
    // The added row is gone from the list and from the state, and the form is back on the current
    // editor.
    EXPECT_EQ(run->configurations().rowCount(), 1);
    EXPECT_EQ(view->state().runConfigurations.size(), 1);
    EXPECT_EQ(run->nameField()->text(), "Current Editor");
}
