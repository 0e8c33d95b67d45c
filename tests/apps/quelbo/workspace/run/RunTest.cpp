// Running files through the real embedded runtime from the window's model.
#include "ExecutionFixture.h"

#include "apps/quelbo/project/QuelboProjectStore.h"

#include <QSignalSpy>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Runs small Python programs through the run controller and checks the transcript, the status line
// and the run state the model shows. Most tests write files into the project, open it, select a
// file in the editor tabs, start a run and spin the event loop until finished() holds. The editor
// is a fake, so a test sets its content and reports loads and edits to the document state by hand,
// keeping both equal to the disk when the file is to count as unedited. The next run overwrites
// what model->run() holds, so results are compared before another run starts.
class RunTest : public ExecutionTest {
protected:
    // The selected file open in an editor that holds what is on disk.
    QuelboRunController &openSelecting(const QString &relative)
    {
        // With false the project opens without the Helper, so programs run in the built-in
        // interpreter.
        auto &execution = open(false);
        workspaceParts(*model).editorTabs.openFile(url(relative));
        // An EXPECT, since gtest's fatal assertions need a function returning void. If the wait
        // fails, the rest of the setup still runs and the test goes on with a recorded failure.
        EXPECT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url(relative); }));
        editor.content = QString::fromUtf8(read(relative));
        workspaceParts(*model).editorBridge.attach(&editor);
        // Reporting the same text that was read from disk makes it the document's baseline, so the
        // file starts out unedited. A later documentTextDidChange with other text is what makes it
        // dirty.
        workspaceParts(*model).documentState.documentDidLoad(editor.content, url(relative));
        return execution;
    }
    // The bridge was given the address of this fixture's editor, so it is detached before the base
    // class tears down. Tests that call open() directly never attach the editor and still come
    // through here, so detach has to accept an editor it does not hold.
    void TearDown() override
    {
        if (model)
            workspaceParts(*model).editorBridge.detach(&editor);
        ExecutionTest::TearDown();
    }

    FakeWebCoordinator editor;
    // Being idle is not enough, because that is also true before a run. The duration tells a
    // completed run from a stopped one, which leaves none. Waiting on this for a second run works
    // because starting a run sets isRunning before the call returns; otherwise the first run's
    // duration would satisfy it at once.
    bool finished() const { return !model->run().isRunning && model->run().lastRunDuration.has_value(); }
};

TEST_F(RunTest, OutputArrivesWhileRunningAndTheTranscriptIsWhatThePrinted)
{
    // The flush sends the first line out at once, and the sleep keeps the program alive long
    // enough for the test to see that line while isRunning still holds.
    write("hello.py", "import time\nprint('hello', flush=True)\ntime.sleep(0.3)\nprint('world')\n");
    auto &execution = openSelecting("hello.py");
    QStringList appended;
    // Collects only the streamed pieces. Joined, they must equal the program's own output, so the
    // "Running hello.py…" heading is not among them.
    QObject::connect(&workspaceParts(*model).runModel, &QuelboRunModel::outputAppended,
                     [&appended](const QString &text) { appended << text; });

    execution.runCurrentFile();
    EXPECT_TRUE(model->run().isRunning);
    EXPECT_EQ(model->layout().resultsSurface, QuelboResultsSurface::run);
    EXPECT_TRUE(model->run().output.startsWith(QStringLiteral("Running hello.py\u2026\n")));
    // The first line shows before the program has ended.
    ASSERT_TRUE(spinUntil([&] { return model->run().output.contains(QStringLiteral("hello\n")) || finished(); }));
    // The wait above also ends when the program finishes, so output that arrived only at the end
    // fails here at once instead of running into the time limit.
    EXPECT_TRUE(model->run().isRunning);
    ASSERT_TRUE(spinUntil([&] { return finished(); }));

    // The heading that stood first while the program ran is gone once it has finished without
    // asking for input. An answered run keeps it.
    EXPECT_EQ(model->run().output, QStringLiteral("hello\nworld\n"));
    EXPECT_EQ(appended.join(QString()), QStringLiteral("hello\nworld\n"));
    const auto &segments = model->run().runSegments.segments();
    // Each printed line became a segment of its own, whose text lacks the line break. The size is
    // asserted because index 1 is read next.
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[1].text, QStringLiteral("world"));
    EXPECT_FALSE(segments[1].isStderr);
    // The duration is in seconds, and the program's sleep of 0.3 is its lower bound. finished()
    // has already made sure the optional holds a value.
    EXPECT_GE(*model->run().lastRunDuration, 0.3);
    // The run asks the Helper-dependent state to be checked again.
    EXPECT_TRUE(spinUntil([&] { return model->helper().helperStatusChecked; }));
}

// Run right after opening a file, while its editor page still loads: the
// unchanged file runs from disk. Unsaved edits are never skipped that way.
TEST_F(RunTest, AFileWhoseEditorStillLoadsRunsFromDiskUnlessItHasEdits)
{
    write("fresh.py", "print('from disk')\n");
    // open() rather than openSelecting(): no editor is attached and no load is reported, which is
    // the state of a page that is still loading.
    auto &execution = open(false);
    workspaceParts(*model).editorTabs.openFile(url("fresh.py"));
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url("fresh.py"); }));
    ASSERT_FALSE(workspaceParts(*model).documentState.isDirty());
    execution.runCurrentFile();
    ASSERT_TRUE(spinUntil([&] { return finished(); }));
    EXPECT_EQ(model->run().output, QStringLiteral("from disk\n"));

    // The load sets the disk text as the baseline and the change then differs from it, so the
    // document becomes dirty. There is still no attached editor to fetch the edited text from.
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("print('from disk')\n"), url("fresh.py"));
    workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("print('edited')\n"), url("fresh.py"));
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());
    execution.runCurrentFile();
    ASSERT_TRUE(spinUntil([&] { return finished(); }));
    // Running the disk copy now would silently pass over the edit, so the transcript must lack
    // that copy's output and give the reason instead.
    EXPECT_FALSE(model->run().output.contains(QStringLiteral("from disk"))) << model->run().output.toStdString();
    EXPECT_TRUE(model->run().output.contains(QStringLiteral("The active editor is not ready."))) << model->run().output.toStdString();
}

TEST_F(RunTest, EndingsOfTheTranscript)
{
    struct Case {
        const char *name;
        QByteArray source;
        QString output;
        bool lastSegmentIsStderr;
    };
    // The doubled backslashes leave the escape to Python. In the last case standard output ends
    // without a line break, so one is put in before the standard error text: 'a' and then 'e' read
    // as "a\ne". A program that prints nothing gets a sentence in place of an empty transcript.
    const QList<Case> cases = {
        {"stderr only", "import sys\nsys.stderr.write('oops\\n')\n", QStringLiteral("oops\n"), true},
        {"nothing", "x = 1\n", QStringLiteral("Process finished without output.\n"), false},
        {"both, no final break", "import sys\nprint('a', end='')\nsys.stdout.flush()\nsys.stderr.write('e')\n",
         QStringLiteral("a\ne"), true},
    };
    // The file must exist before it can be opened; its content comes from each case in the loop.
    write("case.py", "");
    auto &execution = openSelecting("case.py");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("case.py", c.source);
        // The disk was just rewritten behind the editor, so the editor's text and the document's
        // baseline follow it. Otherwise they would still hold the previous case's program.
        editor.content = QString::fromUtf8(c.source);
        workspaceParts(*model).documentState.documentDidLoad(editor.content, url("case.py"));
        execution.runActiveConfiguration();
        ASSERT_TRUE(spinUntil([&] { return finished(); }));
        EXPECT_EQ(model->run().output, c.output);
        const auto &segments = model->run().runSegments.segments();
        // last() needs a list that is not empty, so a run that left no segments skips the check
        // and its expected flag goes unused.
        if (!segments.isEmpty()) {
            EXPECT_EQ(segments.last().isStderr, c.lastSegmentIsStderr);
        }
    }
}

TEST_F(RunTest, AProgramAskingForInputIsAnswered)
{
    write("ask.py", "name = input('Name? ')\nprint('Hi', name)\n");
    auto &execution = openSelecting("ask.py");
    execution.runCurrentFile();
    // The program blocks in input(), so the wait is for the prompt; finished() could not become
    // true before the answer is sent.
    ASSERT_TRUE(spinUntil([&] { return model->run().runInputPrompt.has_value(); }));
    EXPECT_TRUE(model->run().output.contains(*model->run().runInputPrompt));
    execution.setRunInput(QStringLiteral("Ada"));
    execution.submitRunInput();
    // Submitting clears both the prompt and the input field before it returns, as no event loop
    // runs between the call and these checks.
    EXPECT_FALSE(model->run().runInputPrompt.has_value());
    EXPECT_TRUE(model->run().runInput.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return finished(); }));
    EXPECT_TRUE(model->run().output.endsWith(QStringLiteral("Hi Ada\n"))) << model->run().output.toStdString();
}

// The input field is labelled with the trimmed prompt, while the transcript
// shows the prompt as the program wrote it, the echoed answer right after it.
TEST_F(RunTest, TheTranscriptShowsThePromptAsWrittenBeforeTheAnswer)
{
    struct Case {
        const char *name;
        QByteArray call;
        QString label;
        QString transcript;
    };
    const QList<Case> cases = {
        {"trailing space", "input('Your name? ')", "Your name?", "Your name? Ada\n"},
        {"no trailing space", "input('Your name?')", "Your name?", "Your name?Ada\n"},
        {"a line break inside", "input('Line one\\n  Name: ')", "Line one\n  Name:", "Line one\n  Name: Ada\n"},
        {"empty prompt", "input()", "Program input", "Ada\n"},
    };
    write("ask.py", "");
    auto &execution = openSelecting("ask.py");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray source = "name = " + c.call + "\nprint('Hi', name)\n";
        write("ask.py", source);
        editor.content = QString::fromUtf8(source);
        workspaceParts(*model).documentState.documentDidLoad(editor.content, url("ask.py"));
        execution.runActiveConfiguration();
        // This waits for the new case's prompt only because the previous submitRunInput() cleared
        // the old one; a leftover prompt would end the wait too early.
        ASSERT_TRUE(spinUntil([&] { return model->run().runInputPrompt.has_value(); }));
        EXPECT_EQ(*model->run().runInputPrompt, c.label);
        execution.setRunInput(QStringLiteral("Ada"));
        execution.submitRunInput();
        ASSERT_TRUE(spinUntil([&] { return finished(); }));
        // An answered run keeps its heading, so the first case reads "Running ask.py…", then "Your
        // name? Ada", then "Hi Ada".
        EXPECT_EQ(model->run().output, QStringLiteral("Running ask.py\u2026\n") + c.transcript + "Hi Ada\n");
    }
}

TEST_F(RunTest, AnAnsweredRunKeepsWhatItWroteToStandardErrorOnce)
{
    // Standard error comes with the run's result, not as it is written: an
    // answered run's transcript must still end with it, traceback included,
    // and hold it once.
    const QByteArray source = "import sys\nprint('warm', file=sys.stderr)\nname = input('Name? ')\n"
                              "print('Hi', name)\nraise ValueError('cold ' + name)\n";
    write("ask.py", source);
    auto &execution = openSelecting("ask.py");
    editor.content = QString::fromUtf8(source);
    workspaceParts(*model).documentState.documentDidLoad(editor.content, url("ask.py"));
    execution.runActiveConfiguration();
    ASSERT_TRUE(spinUntil([&] { return model->run().runInputPrompt.has_value(); }));
    execution.setRunInput(QStringLiteral("Ada"));
    execution.submitRunInput();
    ASSERT_TRUE(spinUntil([&] { return finished(); }));
    const QString output = model->run().output;
    // "warm" is written before the prompt appears, yet it stands after "Hi Ada", because standard
    // error is added only when the run's result arrives.
    EXPECT_TRUE(output.startsWith(QStringLiteral("Running ask.py\u2026\nName? Ada\nHi Ada\nwarm\n"))) << output.toStdString();
    EXPECT_EQ(output.count(QStringLiteral("warm\n")), 1) << output.toStdString();
    EXPECT_EQ(output.count(QStringLiteral("Traceback (most recent call last):")), 1) << output.toStdString();
    EXPECT_TRUE(output.trimmed().endsWith(QStringLiteral("ValueError: cold Ada"))) << output.toStdString();
    // The error colour starts at what the program wrote to standard error.
    EXPECT_EQ(model->run().standardErrorFrom, output.indexOf(QStringLiteral("warm\n"))) << output.toStdString();
}

TEST_F(RunTest, AnEndlessLoopStopsAndTheNextRunWorks)
{
    // The flushed line shows that the program has reached its loop. From there it never ends by
    // itself, so only stopRun() can finish the run.
    write("loop.py", "print('spinning', flush=True)\nwhile True:\n    pass\n");
    write("hello.py", "print('after')\n");
    auto &execution = openSelecting("loop.py");
    execution.runCurrentFile();
    ASSERT_TRUE(spinUntil([&] { return model->run().output.contains(QStringLiteral("spinning")); }));

    // A second run while the first is live is refused, not merged into it.
    execution.runCurrentFile();
    EXPECT_EQ(workspaceParts(*model).editorActions.state().status,
              QStringLiteral("A program is already running. Stop it before running again."));
    EXPECT_TRUE(model->run().output.contains(QStringLiteral("spinning")));

    execution.stopRun();
    // The model counts the run as stopped as soon as stopRun() returns, before the interpreter is
    // known to be free. That is why the worker is waited for separately below.
    EXPECT_FALSE(model->run().isRunning);
    EXPECT_TRUE(model->run().output.endsWith(QStringLiteral("spinning\nProcess stopped.\n")));
    // With no duration, finished() stays false after a stop and cannot be used to wait for the end
    // of a stopped program.
    EXPECT_FALSE(model->run().lastRunDuration.has_value());
    // Stopping again adds nothing.
    execution.stopRun();
    EXPECT_EQ(model->run().output.count(QStringLiteral("Process stopped.")), 1);

    // The stopped program lets go of the interpreter.
    ASSERT_TRUE(spinUntil([] { return !QuelboEmbeddedPython::shared().hasLiveWorker(); }));
    workspaceParts(*model).editorTabs.openFile(url("hello.py"));
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url("hello.py"); }));
    // Selecting another tab does not change the fake editor's content, so the new file's text is
    // put in and reported as loaded by hand.
    editor.content = QString::fromUtf8(read("hello.py"));
    workspaceParts(*model).documentState.documentDidLoad(editor.content, url("hello.py"));
    execution.runCurrentFile();
    ASSERT_TRUE(spinUntil([&] { return finished(); }));
    // An exact match, so nothing from the stopped program may turn up in the next run's
    // transcript.
    EXPECT_EQ(model->run().output, QStringLiteral("after\n"));
}

TEST_F(RunTest, NothingRunsWithoutAPythonFile)
{
    write("README.md", "# p\n");
    auto &execution = open(false);
    // The first refusal is about having no selection, so README.md is closed in case it is open,
    // and the assertion below confirms that nothing is selected.
    workspaceParts(*model).editorTabs.closeFileWithoutSaving(url("README.md"));
    ASSERT_FALSE(workspaceParts(*model).editorTabs.selectedFileURL());
    execution.runCurrentFile();
    EXPECT_EQ(model->run().output, QStringLiteral("Select a Python file in the Project tree before running.\n"));
    EXPECT_FALSE(model->run().isRunning);

    workspaceParts(*model).editorTabs.openFile(url("README.md"));
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL().has_value(); }));
    // The panel and the status line give the same sentence, but the panel's text ends in a line
    // break and the status does not.
    const QString notPython = QStringLiteral("README.md is not a Python file, so there is nothing to run.");
    execution.runCurrentFile();
    EXPECT_EQ(model->run().output, notPython + u'\n');
    EXPECT_EQ(workspaceParts(*model).editorActions.state().status, notPython) << "the refusal is said where the user pressed too";

    // Each way of running a configuration refuses with its own reason, in
    // the panel and the status line, never leaving an older one shown.
    workspaceParts(*model).runModel.showMessage(QStringLiteral("an older message\n"));
    // The refusal above left the same sentence in the status line. Clearing it makes the next
    // check depend on a new report.
    workspaceParts(*model).editorActions.setStatus(QString());
    workspaceParts(*model).projectSettingsModel.setUsesCurrentSelectedFileRunConfiguration(true);
    execution.runActiveConfiguration();
    EXPECT_EQ(model->run().output, notPython + u'\n');
    EXPECT_EQ(workspaceParts(*model).editorActions.state().status, notPython);

    // What is lacking here is a Python script, not a name: the configuration is called Serve and
    // its path leads to README.md.
    QuelboRunConfiguration unnamed;
    unnamed.id = QStringLiteral("serve");
    unnamed.name = QStringLiteral("Serve");
    unnamed.scriptRelativePath = QStringLiteral("README.md");
    // The second argument is the id of the selected configuration, so it has to match the id set
    // above.
    workspaceParts(*model).project.projectStore().setRunConfigurations({unnamed}, QStringLiteral("serve"));
    workspaceParts(*model).projectSettingsModel.setUsesCurrentSelectedFileRunConfiguration(false);
    workspaceParts(*model).editorActions.setStatus(QString());
    execution.runSelectedConfiguration();
    EXPECT_EQ(workspaceParts(*model).editorActions.state().status,
              QStringLiteral("The run configuration \u201CServe\u201D does not name a Python script. Choose one in Project Settings \u25B8 Run."));
    // The status is optional. If it were missing, value_or would turn it into a lone line break
    // and the comparison would fail, where dereferencing an empty optional would be undefined.
    EXPECT_EQ(model->run().output, workspaceParts(*model).editorActions.state().status.value_or(QString()) + u'\n');
    EXPECT_FALSE(model->run().isRunning);
}

// The starter project that needs torch and the Helper, opened without the
// Helper: Run says what it needs where the user pressed, and runs nothing.
TEST_F(RunTest, AStarterProjectThatCannotRunSaysWhatItNeeds)
{
    const QString starter = QStringLiteral(QUELBO_SOURCE_DIR "/apps/quelbo/resources/Examples/StarterProjects/06_AI_Neural_Network");
    // The starter's real files are copied into the test project, so the test follows what the
    // starter declares while its folder is only read.
    for (const QString &name : {QStringLiteral("pyproject.toml"), QStringLiteral("xor_network.py")}) {
        QFile source(starter + u'/' + name);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name.toStdString();
        write(name, source.readAll());
    }
    auto &execution = openSelecting("xor_network.py");
    // The refusal rests on what the project is known to need, so the run starts only after that
    // snapshot exists.
    ASSERT_TRUE(spinUntil([&] { return model->helper().projectNeedSnapshot.has_value(); }));
    execution.runCurrentFile();
    const QString said = QStringLiteral("This project needs torch>=2.3, which the built-in Python does not have. Set up the optional "
                                        "Quelbo Helper, then install the project dependencies into the project's .venv.");
    EXPECT_EQ(model->run().output, said + u'\n');
    EXPECT_EQ(workspaceParts(*model).editorActions.state().status, said);
    EXPECT_FALSE(model->run().isRunning);
}

// A lesson needs nothing of the project it is opened beside: in a project
// whose dependencies are missing it still runs, in the built-in interpreter.
TEST_F(RunTest, ALessonRunsInAProjectWhoseDependenciesAreMissing)
{
    write("requirements.txt", "quelbo-nowhere\n");
    write("main.py", "print('main')\n");
    auto &execution = openSelecting("main.py");
    ASSERT_TRUE(spinUntil([&] { return model->helper().projectNeedSnapshot.has_value(); }));
    execution.runCurrentFile();
    // Shows first that the project refuses its own file. Without this, the lesson's success could
    // just mean that the requirement was met.
    ASSERT_TRUE(model->run().output.startsWith(QStringLiteral("This project needs quelbo-nowhere, which the built-in Python does not have.")))
        << model->run().output.toStdString();

    ASSERT_TRUE(QuelboAppFolders::examplesFolderURL.has_value());
    const QUrl lesson = QUrl::fromLocalFile(QuelboAppFolders::examplesFolderURL->toLocalFile() + QStringLiteral("/L01_Output_and_Variables.py"));
    ASSERT_TRUE(QFileInfo::exists(lesson.toLocalFile()));
    workspaceParts(*model).editorTabs.openFile(lesson);
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == lesson; }));
    // The lesson lies outside the project, so it is read through its own path; read() and url()
    // take paths relative to the project.
    QFile file(lesson.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    editor.content = QString::fromUtf8(file.readAll());
    workspaceParts(*model).documentState.documentDidLoad(editor.content, lesson);
    execution.runCurrentFile();
    ASSERT_TRUE(spinUntil([&] { return finished(); }));
    EXPECT_TRUE(model->run().output.startsWith(QStringLiteral("Hello from Python!\n"))) << model->run().output.toStdString();
}

TEST_F(RunTest, TheEditedSelectedFileIsSavedAndItsEditorTextRuns)
{
    write("main.py", "print('on disk')\n");
    write("other.py", "print('other on disk')\n");
    auto &execution = openSelecting("main.py");
    editor.content = QStringLiteral("print('edited')\n");
    workspaceParts(*model).documentState.documentTextDidChange(editor.content, url("main.py"));
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());

    execution.runCurrentFile();
    ASSERT_TRUE(spinUntil([&] { return finished(); }));
    EXPECT_EQ(model->run().output, QStringLiteral("edited\n"));
    // Running the edited file also wrote the editor's text to disk, replacing "on disk".
    EXPECT_EQ(read("main.py"), "print('edited')\n");

    // Another file runs from disk and leaves the selected one alone.
    editor.content = QStringLiteral("print('edited again')\n");
    workspaceParts(*model).documentState.documentTextDidChange(editor.content, url("main.py"));
    // With this off, runActiveConfiguration() takes the chosen configuration, other.py, and not
    // the selected main.py.
    workspaceParts(*model).projectSettingsModel.setUsesCurrentSelectedFileRunConfiguration(false);
    QuelboRunConfiguration other;
    other.id = QStringLiteral("other");
    other.name = QStringLiteral("Other");
    other.scriptRelativePath = QStringLiteral("other.py");
    workspaceParts(*model).project.projectStore().setRunConfigurations({other}, QStringLiteral("other"));
    execution.runActiveConfiguration();
    ASSERT_TRUE(spinUntil([&] { return finished(); }));
    EXPECT_EQ(model->run().output, QStringLiteral("other on disk\n"));
    // main.py was dirty again with "edited again", but the disk still has the first edit: running
    // another file does not save the selected one.
    EXPECT_EQ(read("main.py"), "print('edited')\n");
}

TEST_F(RunTest, AFileThatIsNotUtf8IsRefusedWithItsName)
{
    write("main.py", "print(1)\n");
    // In UTF-8 the byte E9 opens a three-byte sequence, but a plain quote follows it, so the file
    // cannot be decoded.
    write("latin.py", "print('caf\xe9')\n");
    auto &execution = openSelecting("main.py");
    // Running through a configuration leaves latin.py out of the editor, so its bytes come from
    // disk and are not first converted to a QString.
    workspaceParts(*model).projectSettingsModel.setUsesCurrentSelectedFileRunConfiguration(false);
    QuelboRunConfiguration latin;
    latin.id = QStringLiteral("latin");
    latin.name = QStringLiteral("Latin");
    latin.scriptRelativePath = QStringLiteral("latin.py");
    workspaceParts(*model).project.projectStore().setRunConfigurations({latin}, QStringLiteral("latin"));
    execution.runActiveConfiguration();
    ASSERT_TRUE(spinUntil([&] { return finished(); }));
    EXPECT_TRUE(model->run().output.startsWith(QStringLiteral("Running latin.py\u2026\n\n")));
    EXPECT_TRUE(model->run().output.contains(QStringLiteral("latin.py"))) << model->run().output.toStdString();
    // The refusal is shown in the transcript but is not program output, so it leaves no segments.
    EXPECT_TRUE(model->run().runSegments.isEmpty());
}

} // namespace
