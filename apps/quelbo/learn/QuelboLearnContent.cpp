/*
 * Works out the lessons, examples and guides of the Learn panel and keeps track of completed
 * lessons. The functions hold no state between calls: the caller passes in the folder, the
 * selected file and the set of completed names, and gets new values back. The lesson table ties
 * the parts together, because its file names decide which files form the course, which are left
 * out of the examples and which names count as completed. Only the functions that take the
 * settings store read or write stored data.
 */
#include "QuelboLearnContent.h"

#include "libs/platform/QuelboSettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>

namespace {

// The order of a file manager: runs of digits compare by their value,
// everything else without regard to case.
int fileManagerCompare(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // Digit runs are compared as a whole, but only when both names have one at this point.
        // "a2b" comes before "a10b" because 2 is less than 10, although '1' sorts before '2'.
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a.at(endA).isDigit())
                ++endA;
            while (endB < b.size() && b.at(endB).isDigit())
                ++endB;
            QStringView digitsA = QStringView(a).mid(i, endA - i);
            QStringView digitsB = QStringView(b).mid(j, endB - j);
            // Leading zeros do not change the value. One digit is kept, so "000" becomes "0" and
            // not an empty run.
            while (digitsA.size() > 1 && digitsA.front() == QLatin1Char('0'))
                digitsA = digitsA.mid(1);
            while (digitsB.size() > 1 && digitsB.front() == QLatin1Char('0'))
                digitsB = digitsB.mid(1);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare digit by digit. Nothing is converted to an integer, so a run of any length
            // works without overflow.
            if (digitsA.size() != digitsB.size())
                return digitsA.size() < digitsB.size() ? -1 : 1;
            if (const int byDigits = digitsA.compare(digitsB); byDigits != 0)
                return byDigits;
            // Equal numbers may differ in length, as "01" and "1" do, so each side moves past its
            // own run.
            i = endA;
            j = endB;
            continue;
        }
        const QChar ca = a.at(i).toCaseFolded();
        const QChar cb = b.at(j).toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is the beginning of the other; the shorter comes first.
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Names that differ only in case or leading zeros, such as "a1" and "a01", arrive here. The
    // plain comparison gives them a fixed order, so only identical names compare equal.
    return QString::compare(a, b);
}

} // namespace

namespace QuelboLearnContent {

// The file name is also what completions are stored under, so renaming an entry makes a lesson
// already completed count as open again. Titles can change freely.
const QList<std::pair<QString, QString>> &pythonBasicsLessons()
{
    static const QList<std::pair<QString, QString>> table = {
        {QStringLiteral("L01_Output_and_Variables.py"), QStringLiteral("Output and variables")},
        {QStringLiteral("L02_Conditions.py"), QStringLiteral("Conditions")},
        {QStringLiteral("L03_Loops.py"), QStringLiteral("Loops")},
        {QStringLiteral("L04_Functions.py"), QStringLiteral("Functions")},
        {QStringLiteral("L05_Collections.py"), QStringLiteral("Collections")},
        {QStringLiteral("L06_Files_and_Errors.py"), QStringLiteral("Files and errors")},
    };
    return table;
}

const QList<QuelboProductGuide> &productGuides()
{
    using A = QuelboProductGuideAction;
    // The items model shows the guides in this order and builds row keys and its set of open
    // guides from the ids, so each id must stay unique.
    static const QList<QuelboProductGuide> guides = {
        {QStringLiteral("product-project"), QStringLiteral("Create or Open a Project"),
         QStringLiteral("A Quelbo project is a folder that opens as its own workspace."),
         {QStringLiteral("Choose File > Show Project Launcher to open the project launcher."),
          QStringLiteral("Open an existing folder or create a new project."),
          QStringLiteral("Use the Project browser to create and open files.")},
         QStringLiteral("folder.badge.plus"), QStringLiteral("Open Project Browser"), A::project},
        {QStringLiteral("product-files"), QStringLiteral("Find and Edit Files"),
         QStringLiteral("Create, open, organize, and save files in the current project."),
         {QStringLiteral("Open Project from the left tool rail."), QStringLiteral("Use New to create a Python file or folder."),
          QStringLiteral("Select a file to edit it and press Ctrl+S to save.")},
         QStringLiteral("doc.text"), QStringLiteral("Open Project Browser"), A::project},
        {QStringLiteral("product-run"), QStringLiteral("Run a Python File"),
         QStringLiteral("Execute the active Python file and read its output inside the workspace."),
         {QStringLiteral("Open the Python file you want to execute."),
          QStringLiteral("Click the Run triangle or choose Run > Run Current File."), QStringLiteral("Read the output in the Run panel.")},
         QStringLiteral("play.fill"), QStringLiteral("Open Run Output"), A::run},
        {QStringLiteral("product-console"), QStringLiteral("Use the Python Console"),
         QStringLiteral("Try short expressions interactively before adding them to a file."),
         {QStringLiteral("Open Python Console."), QStringLiteral("Type an expression at the prompt."),
          QStringLiteral("Press Return to evaluate it.")},
         QStringLiteral("greaterthan.square"), QStringLiteral("Open Python Console"), A::console},
        {QStringLiteral("product-helper"), QStringLiteral("Install Quelbo Helper"),
         QStringLiteral("The optional Helper enables project environments, Terminal, and additional local tools."),
         {QStringLiteral("Open Helper Setup and download the installer."),
          QStringLiteral("Run the installer; it puts the Helper in your own data folder."),
          QStringLiteral("Return to Quelbo and choose Check Again.")},
         QStringLiteral("checkmark.shield"), QStringLiteral("Open Helper Setup"), A::helper},
        {QStringLiteral("product-packages"), QStringLiteral("Install Python Packages"),
         QStringLiteral("Inspect packages and install the dependencies declared by the project."),
         {QStringLiteral("Open Packages."), QStringLiteral("Create a project .venv when isolated dependencies are needed."),
          QStringLiteral("Install the declared dependencies or search for a package.")},
         QStringLiteral("shippingbox"), QStringLiteral("Open Packages"), A::packages},
        {QStringLiteral("product-settings"), QStringLiteral("Configure the Project"),
         QStringLiteral("Choose the interpreter, run target, environment, and project-specific settings."),
         {QStringLiteral("Open Project Settings."), QStringLiteral("Review the selected Python interpreter and environment."),
          QStringLiteral("Choose the run target and save the settings.")},
         QStringLiteral("slider.horizontal.3"), QStringLiteral("Open Project Settings"), A::settings},
    };
    return guides;
}

QuelboLearnCourse loadCourse(const std::optional<QUrl> &examplesFolder)
{
    QuelboLearnCourse course{QStringLiteral("python-basics"), QStringLiteral("Python Basics"), QStringLiteral("graduationcap"), {}};
    // The course itself is still returned, so its header can be shown with no lessons.
    if (!examplesFolder)
        return course;
    const QDir folder(examplesFolder->toLocalFile());
    for (const auto &[fileName, title] : pythonBasicsLessons()) {
        // exists() follows links and is false for a link whose target is gone; the isSymLink()
        // test lets such a lesson into the course as well.
        const QString path = folder.filePath(fileName);
        // Existence is all that counts: the file is not read here.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            course.lessons.append({fileName, title, QUrl::fromLocalFile(path)});
    }
    return course;
}

QList<QuelboLearnLesson> loadExamples(const std::optional<QUrl> &examplesFolder)
{
    if (!examplesFolder)
        return {};
    const QDir folder(examplesFolder->toLocalFile());
    QStringList names;
    // The order of this listing does not matter, as the names are sorted below.
    for (const QFileInfo &entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        const QString name = entry.fileName();
        // suffix() is the part after the last dot, so "demo.v2.PY" passes too.
        if (entry.suffix().toLower() != QLatin1String("py"))
            continue;
        // The whole table is checked, not just the lessons found, and the match is case-sensitive.
        if (std::any_of(pythonBasicsLessons().begin(), pythonBasicsLessons().end(),
                        [&name](const auto &lesson) { return lesson.first == name; }))
            continue;
        // The underscores on both sides are required: "01_test_loops.py" is left out,
        // "01_testing.py" stays.
        if (name.contains(QLatin1String("_Test_"), Qt::CaseInsensitive))
            continue;
        names.append(name);
    }
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return fileManagerCompare(a, b) < 0; });
    QList<QuelboLearnLesson> examples;
    for (const QString &name : names) {
        const QUrl url = QUrl::fromLocalFile(folder.filePath(name));
        examples.append({name, exampleTitle(url), url});
    }
    return examples;
}

QString exampleTitle(const QUrl &url)
{
    const QString fileName = QFileInfo(url.toLocalFile()).fileName();
    // A dot at position 0 starts a hidden file's name and is not taken for an extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    // Empty pieces are skipped, so doubled underscores do not give doubled spaces, and the first
    // piece has at least one character for the number test below.
    QStringList pieces = base.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    // Only a piece made entirely of numbers goes: "3d_plot.py" keeps its "3d". A name that is
    // nothing but a number leaves an empty title.
    if (!pieces.isEmpty() && std::all_of(pieces.first().begin(), pieces.first().end(), [](QChar c) { return c.isNumber(); }))
        pieces.removeFirst();
    return pieces.join(QLatin1Char(' '));
}

std::optional<QUrl> currentLessonURL(const QuelboLearnCourse &course, const std::optional<QUrl> &selectedFile)
{
    if (selectedFile) {
        // Both paths are cleaned before comparing, so "examples/../examples/L03_Loops.py" still
        // finds its lesson. Links are not resolved.
        const QString selected = QDir::cleanPath(selectedFile->toLocalFile());
        for (const QuelboLearnLesson &lesson : course.lessons) {
            if (QDir::cleanPath(lesson.url.toLocalFile()) == selected)
                return QUrl::fromLocalFile(selected);
        }
    }
    if (course.lessons.isEmpty())
        return std::nullopt;
    return course.lessons.first().url;
}

std::optional<QUrl> continueLessonURL(const QuelboLearnCourse &course, const std::optional<QUrl> &current,
                                      const QSet<QString> &completed)
{
    if (!current)
        return std::nullopt;
    const auto at = std::find_if(course.lessons.begin(), course.lessons.end(),
                                 [&](const QuelboLearnLesson &lesson) { return lesson.url == *current; });
    // A URL outside the course is returned as it is, just like a lesson that is still open.
    if (at == course.lessons.end() || !completed.contains(at->fileName))
        return current;
    const auto open = [&completed](const QuelboLearnLesson &lesson) { return !completed.contains(lesson.fileName); };
    // With six lessons and the third current, completing 3 and 4 leads to 5. If 3 to 6 are all
    // complete, this search finds nothing and the next one, from the start, gives 1. at + 1 is
    // valid because at is not the end here.
    if (auto next = std::find_if(at + 1, course.lessons.end(), open); next != course.lessons.end())
        return next->url;
    // The range stops before the current lesson, so getting at back means nothing was found.
    if (auto earlier = std::find_if(course.lessons.begin(), at, open); earlier != at)
        return earlier->url;
    return current;
}

// Counts lessons of the course, not stored names. A completed lesson whose file is no longer in
// the folder is left out, and the result never exceeds the number of lessons.
int completedCount(const QuelboLearnCourse &course, const QSet<QString> &completed)
{
    return int(std::count_if(course.lessons.begin(), course.lessons.end(),
                             [&completed](const QuelboLearnLesson &lesson) { return completed.contains(lesson.fileName); }));
}

QSet<QString> readCompletedLessons(const QuelboSettingsStore &store)
{
    const QJsonValue value = store.value(completedLessonsKey);
    if (!value.isArray())
        return {};
    QSet<QString> names;
    for (const QJsonValue &item : value.toArray()) {
        // One wrong item discards the whole list, not just that item.
        if (!item.isString())
            return {};
        names.insert(item.toString());
    }
    return names;
}

void saveCompletedLessons(QuelboSettingsStore &store, const QSet<QString> &completed)
{
    QStringList names(completed.begin(), completed.end());
    // A QSet has no defined order; sorting makes equal sets give the same stored array.
    std::sort(names.begin(), names.end());
    store.setValue(completedLessonsKey, QJsonArray::fromStringList(names));
}

QSet<QString> toggleCompletion(QuelboSettingsStore &store, const QSet<QString> &completed, const QUrl &lessonURL)
{
    // The id is the bare file name, so the folder the lesson lies in plays no part and completions
    // carry over when the examples folder moves.
    const QString id = QFileInfo(lessonURL.toLocalFile()).fileName();
    // The caller's set is left alone. The caller must take over the returned one, or its next
    // toggle starts from outdated completions and overwrites this change in the store.
    QSet<QString> next = completed;
    if (next.contains(id))
        next.remove(id);
    else
        next.insert(id);
    saveCompletedLessons(store, next);
    return next;
}

// Progress is all or nothing: a completed lesson reads "Loops, 100 percent complete", an open one
// "Loops, 0 percent complete". Without progress the title stands alone.
QString accessibleLabel(const QuelboLearnLesson &lesson, bool showsProgress, bool isComplete)
{
    if (!showsProgress)
        return lesson.title;
    return lesson.title + QStringLiteral(", ") + QString::number(isComplete ? 100 : 0) + QStringLiteral(" percent complete");
}

} // namespace QuelboLearnContent
