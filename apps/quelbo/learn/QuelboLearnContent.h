#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QuelboSettingsStore;

// A lesson of a course, or an example script: a Python file in the examples
// folder. The file name is its identity and its completion key.
struct QuelboLearnLesson {
    QString fileName;
    QString title;
    QUrl url;
    bool operator==(const QuelboLearnLesson &) const = default;
};

struct QuelboLearnCourse {
    QString id;
    QString title;
    QString symbolName;
    QList<QuelboLearnLesson> lessons;  // the installed ones, in table order
};

enum class QuelboProductGuideAction { project, run, console, helper, packages, settings };

// A short guide to one workflow of the project window, with a button that
// takes the user where it happens.
struct QuelboProductGuide {
    QString id;
    QString title;
    QString summary;
    QStringList steps;
    QString symbolName;
    std::optional<QString> actionTitle;
    std::optional<QuelboProductGuideAction> action;
};

// What the Learn panel shows, worked out from the examples folder and the
// stored completions; no widgets. Main thread only.
namespace QuelboLearnContent {

inline const QString completedLessonsKey = QStringLiteral("Quelbo.Learn.CompletedLessons");

// The lesson table of "Python Basics": file name and title, in order.
const QList<std::pair<QString, QString>> &pythonBasicsLessons();
const QList<QuelboProductGuide> &productGuides();

// The course with the lessons whose files exist in the folder (no folder:
// no lessons).
QuelboLearnCourse loadCourse(const std::optional<QUrl> &examplesFolder);
// The folder's Python files other than the lessons and test files, in the
// file manager's order (numbers by value).
QList<QuelboLearnLesson> loadExamples(const std::optional<QUrl> &examplesFolder);
// "01_hello_world.py" → "hello world": the base name's pieces between "_",
// a leading all-numeric piece dropped.
QString exampleTitle(const QUrl &url);

// The lesson shown in the editor when it is one of the course's, else the
// first lesson; none for a course without lessons.
std::optional<QUrl> currentLessonURL(const QuelboLearnCourse &course, const std::optional<QUrl> &selectedFile);
// The lesson "Continue" opens: the current one until it is complete, then
// the next one not yet complete after it (else before it); the current one
// when every lesson is complete.
std::optional<QUrl> continueLessonURL(const QuelboLearnCourse &course, const std::optional<QUrl> &current,
                                      const QSet<QString> &completed);
int completedCount(const QuelboLearnCourse &course, const QSet<QString> &completed);

// The stored completions; anything but an array of strings reads as none.
QSet<QString> readCompletedLessons(const QuelboSettingsStore &store);
// Writes the names in plain ascending order.
void saveCompletedLessons(QuelboSettingsStore &store, const QSet<QString> &completed);
// Adds or removes the lesson of the URL, saves, and returns the new set.
QSet<QString> toggleCompletion(QuelboSettingsStore &store, const QSet<QString> &completed, const QUrl &lessonURL);

// The accessible name of a lesson row.
QString accessibleLabel(const QuelboLearnLesson &lesson, bool showsProgress, bool isComplete);

} // namespace QuelboLearnContent
