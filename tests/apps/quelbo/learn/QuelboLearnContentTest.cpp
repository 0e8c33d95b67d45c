// What the Learn panel lists and remembers, from a real examples folder and
// a real settings file.
#include "apps/quelbo/learn/QuelboLearnContent.h"

#include "libs/platform/QuelboSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes a small script so that the file is not empty. The folder must exist first, and a failed
// open ends this helper but not the calling test.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write("print('x')\n");
}

// Serves lessons and examples alike, and keeps their order so that a comparison checks the sorting
// too.
QStringList fileNames(const QList<QuelboLearnLesson> &lessons)
{
    QStringList names;
    for (const auto &lesson : lessons)
        names.append(lesson.fileName);
    return names;
}

} // namespace

TEST(LearnContent, TheCourseListsInstalledLessonsInTableOrder)
{
    QTemporaryDir dir;
    // The files are made from the lesson table itself, so the folder holds what the table names;
    // the count of six is checked separately below.
    for (const auto &[fileName, title] : QuelboLearnContent::pythonBasicsLessons())
        touch(dir.filePath(fileName));
    const QUrl folder = QUrl::fromLocalFile(dir.path());

    QuelboLearnCourse course = QuelboLearnContent::loadCourse(folder);
    EXPECT_EQ(course.id, QStringLiteral("python-basics"));
    ASSERT_EQ(course.lessons.size(), 6);
    EXPECT_EQ(course.lessons.at(2).title, QStringLiteral("Loops"));
    EXPECT_EQ(course.lessons.at(2).url, QUrl::fromLocalFile(dir.filePath("L03_Loops.py")));

    // A removed lesson drops out; the others keep their order.
    ASSERT_TRUE(QFile::remove(dir.filePath("L02_Conditions.py")));
    // The folder is read again on each call, so the removal shows in a newly loaded course.
    course = QuelboLearnContent::loadCourse(folder);
    EXPECT_EQ(fileNames(course.lessons),
              (QStringList{"L01_Output_and_Variables.py", "L03_Loops.py", "L04_Functions.py", "L05_Collections.py",
                           "L06_Files_and_Errors.py"}));

    // No examples folder at all: the course without lessons, no examples.
    EXPECT_TRUE(QuelboLearnContent::loadCourse(std::nullopt).lessons.isEmpty());
    // No folder (nullopt) and a folder that does not exist, tried in the next test, both give an
    // empty list.
    EXPECT_TRUE(QuelboLearnContent::loadExamples(std::nullopt).isEmpty());
}

// Of ten scripts and other files, four remain. The lesson, the two names containing "test" in
// either letter case, the text file, the hidden file and the one in the subfolder drop out.
// "Demo.PY" stays, so the extension is matched without regard to case.
TEST(LearnContent, ExamplesLeaveOutLessonsTestsAndOtherFiles)
{
    QTemporaryDir dir;
    for (const char *name : {"L01_Output_and_Variables.py", "10_files.py", "2_lists.py", "data_Test_case.py", "unit_test_x.py",
                             "notes.txt", "Demo.PY", "alpha.py", ".hidden.py"})
        touch(dir.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
    touch(dir.filePath("sub/inside.py"));

    const auto examples = QuelboLearnContent::loadExamples(QUrl::fromLocalFile(dir.path()));
    // Leading numbers sort by value, so 2 comes before 10, and letters sort without regard to
    // case, so "alpha" comes before "Demo".
    EXPECT_EQ(fileNames(examples), (QStringList{"2_lists.py", "10_files.py", "alpha.py", "Demo.PY"}));
    QStringList titles;
    for (const auto &example : examples)
        titles.append(example.title);
    EXPECT_EQ(titles, (QStringList{"lists", "files", "alpha", "Demo"}));
    EXPECT_TRUE(QuelboLearnContent::loadExamples(QUrl::fromLocalFile(dir.filePath("missing"))).isEmpty());
}

TEST(LearnContent, ExampleTitles)
{
    // A leading number goes together with the underscores after it, and runs of underscores become
    // one space: "03__data__files.py" gives "data files". In "2a_intro.py" a letter follows the
    // digit, so the 2 stays. A name that is just a number leaves an empty title. Unlike in chapter
    // file names, a non-ASCII digit counts as a digit here.
    const struct {
        const char *file;
        const char *title;
    } cases[] = {
        {"01_hello_world.py", "hello world"}, {"intro.py", "intro"},  {"03__data__files.py", "data files"},
        {"2a_intro.py", "2a intro"},          {"007.py", ""},         {"٣_arabic_digits.py", "arabic digits"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // The title comes from the name in the URL; no file is created under /x/.
        EXPECT_EQ(QuelboLearnContent::exampleTitle(QUrl::fromLocalFile(QStringLiteral("/x/") + QString::fromUtf8(c.file))),
                  QString::fromUtf8(c.title));
    }
}

TEST(LearnContent, TheCurrentLessonFollowsTheEditor)
{
    QuelboLearnCourse course;
    course.lessons = {{"L01_Output_and_Variables.py", "Output and variables", QUrl::fromLocalFile("/ex/L01_Output_and_Variables.py")},
                      {"L03_Loops.py", "Loops", QUrl::fromLocalFile("/ex/L03_Loops.py")}};
    // The selected file is the current lesson if it belongs to the course; with nothing selected,
    // or a file from elsewhere, the first lesson is. Paths are normalised before comparing, so
    // "/ex/sub/../L03_Loops.py" still finds L03, and the result is the course's own URL.
    const struct {
        std::optional<QUrl> selected;
        QUrl current;
    } cases[] = {
        {std::nullopt, QUrl::fromLocalFile("/ex/L01_Output_and_Variables.py")},
        {QUrl::fromLocalFile("/ex/L03_Loops.py"), QUrl::fromLocalFile("/ex/L03_Loops.py")},
        {QUrl::fromLocalFile("/ex/sub/../L03_Loops.py"), QUrl::fromLocalFile("/ex/L03_Loops.py")},
        {QUrl::fromLocalFile("/project/main.py"), QUrl::fromLocalFile("/ex/L01_Output_and_Variables.py")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selected ? c.selected->toString().toStdString() : "nothing");
        EXPECT_EQ(QuelboLearnContent::currentLessonURL(course, c.selected), c.current);
    }
    // A course without lessons has no current one, so callers must be ready for an empty result.
    EXPECT_EQ(QuelboLearnContent::currentLessonURL(QuelboLearnCourse{}, std::nullopt), std::nullopt);
}

TEST(LearnContent, ContinueGoesOnToTheNextLessonNotYetComplete)
{
    QuelboLearnCourse course;
    const auto at = [](const char *name) { return QUrl::fromLocalFile(QStringLiteral("/ex/") + QString::fromUtf8(name)); };
    course.lessons = {{"L01.py", "One", at("L01.py")}, {"L02.py", "Two", at("L02.py")},
                      {"L03.py", "Three", at("L03.py")}, {"L04.py", "Four", at("L04.py")}};
    // An incomplete current lesson is itself the answer. Otherwise the search goes forward and
    // wraps round at the end: from L04, with L04 and L01 complete, it passes L01 and stops at L02,
    // though L03 is open too. With the whole course complete it stays where it is.
    const struct {
        const char *current;
        QSet<QString> completed;
        const char *next;
    } cases[] = {
        {"L01.py", {}, "L01.py"},
        {"L01.py", {"L01.py"}, "L02.py"},
        {"L01.py", {"L01.py", "L02.py"}, "L03.py"},
        {"L04.py", {"L04.py", "L01.py"}, "L02.py"},
        {"L02.py", {"L01.py", "L02.py", "L03.py", "L04.py"}, "L02.py"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.current) + " with " + std::to_string(c.completed.size()) + " complete");
        EXPECT_EQ(QuelboLearnContent::continueLessonURL(course, at(c.current), c.completed), at(c.next));
    }
    // Without a current lesson there is no starting point, so the result is empty even though the
    // course has lessons.
    EXPECT_EQ(QuelboLearnContent::continueLessonURL(course, std::nullopt, {}), std::nullopt);
}

TEST(LearnContent, CompletionsAreStoredSortedAndSurviveAReload)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.json");
    QuelboLearnCourse course;
    course.lessons = {{"L01_Output_and_Variables.py", "Output and variables", QUrl::fromLocalFile("/ex/L01_Output_and_Variables.py")},
                      {"L03_Loops.py", "Loops", QUrl::fromLocalFile("/ex/L03_Loops.py")}};
    {
        // The store lives in its own block, so it is gone before a second one opens the same file.
        QuelboSettingsStore store(file);
        QSet<QString> done = QuelboLearnContent::readCompletedLessons(store);
        EXPECT_TRUE(done.isEmpty());
        // Each call writes to the store and returns the new set, which is handed to the next call.
        // The lessons are marked in the order L03, L01, L02, so the sorted array checked below
        // cannot come from the order of marking.
        done = QuelboLearnContent::toggleCompletion(store, done, QUrl::fromLocalFile("/ex/L03_Loops.py"));
        done = QuelboLearnContent::toggleCompletion(store, done, QUrl::fromLocalFile("/ex/L01_Output_and_Variables.py"));
        // L02 is not in this course, yet it is recorded: the mark is made from the URL's file
        // name, without asking whether the lesson is installed.
        done = QuelboLearnContent::toggleCompletion(store, done, QUrl::fromLocalFile("/ex/L02_Conditions.py"));
        EXPECT_EQ(store.value(QuelboLearnContent::completedLessonsKey).toArray(),
                  QJsonArray({"L01_Output_and_Variables.py", "L02_Conditions.py", "L03_Loops.py"}));
        // A stored lesson that is not installed does not count.
        EXPECT_EQ(QuelboLearnContent::completedCount(course, done), 2);
        // Toggling a second time removes the mark. L01 and L02 remain, and since L02 is not in the
        // course, the count is 1.
        done = QuelboLearnContent::toggleCompletion(store, done, QUrl::fromLocalFile("/ex/L03_Loops.py"));
        EXPECT_EQ(QuelboLearnContent::completedCount(course, done), 1);
        // The next store reads from disk, so the test stops here if the settings could not be
        // written.
        ASSERT_TRUE(store.flush());
    }
    QuelboSettingsStore reopened(file);
    // L02 comes back too: reading does not filter by the installed lessons, only completedCount()
    // does.
    EXPECT_EQ(QuelboLearnContent::readCompletedLessons(reopened),
              (QSet<QString>{"L01_Output_and_Variables.py", "L02_Conditions.py"}));

    // A value of another shape reads as no completions.
    for (const QJsonValue &bad : {QJsonValue(QStringLiteral("L01_Output_and_Variables.py")), QJsonValue(QJsonArray({1, 2})),
                                  QJsonValue(true)}) {
        // A plain string is not taken as a list of one, even when it names a real lesson, and
        // numbers in an array are not taken as names. Each value replaces the one before it in the
        // same store.
        reopened.setValue(QuelboLearnContent::completedLessonsKey, bad);
        EXPECT_TRUE(QuelboLearnContent::readCompletedLessons(reopened).isEmpty());
    }
}

TEST(LearnContent, TheGuideTableGivesEveryGuideThreeStepsAndAnAction)
{
    const auto &guides = QuelboLearnContent::productGuides();
    // The same seven that the panel announces as "7 guides"; a guide added to the table changes
    // both tests.
    ASSERT_EQ(guides.size(), 7);
    QSet<QString> ids;
    for (const auto &guide : guides) {
        SCOPED_TRACE(guide.id.toStdString());
        // A set drops doubles, so a size of 7 after the loop shows that no two guides share an
        // identifier.
        ids.insert(guide.id);
        EXPECT_EQ(guide.steps.size(), 3);
        // Title and action have to be present together, since the title is the text of the row
        // that carries out the action.
        EXPECT_TRUE(guide.actionTitle && guide.action);
        for (const QString &step : guide.steps)
            EXPECT_FALSE(step.contains(QLatin1String("Command"))) << "Linux keys only";
    }
    EXPECT_EQ(ids.size(), 7);
}
