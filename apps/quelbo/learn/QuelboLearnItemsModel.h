#pragma once

#include "QuelboLearnItem.h"

#include "libs/utilities/QuelboRowListModel.h"

#include <QSet>

class QuelboSettingsStore;

// What the Learn panel lists, as rows: the "Python Basics" course with its
// lessons and completion marks, the guides to the project window's
// workflows, and the example scripts. It owns which sections and guides
// are open and the set of completed lessons (the one thing it writes, to
// the user defaults), and follows the file open in the editor. Every
// change updates only the rows it touches. Main thread only.
class QuelboLearnItemsModel : public QuelboRowListModel<QuelboLearnItem> {
public:
    // The role of a row's QuelboLearnItem::Kind, as an int.
    static constexpr int kindRole = Qt::UserRole + 1;

    explicit QuelboLearnItemsModel(QuelboSettingsStore &defaults, QObject *parent = nullptr);

    // Reads the course and examples of the folder and the completions again.
    void load(const std::optional<QUrl> &examplesFolder);
    void setSelectedFile(const std::optional<QUrl> &file);

    const QList<QuelboLearnCourse> &courses() const { return courses_; }
    const QList<QuelboLearnLesson> &examples() const { return examples_; }
    const QSet<QString> &completedLessonIDs() const { return completed_; }
    std::optional<QUrl> currentLessonURL(const QuelboLearnCourse &course) const;

    void toggleCompletion(const QUrl &lessonURL);
    void setCourseExpanded(const QString &id, bool expanded);
    void setUsingQuelboExpanded(bool expanded);
    void setExamplesExpanded(bool expanded);
    void setGuideExpanded(const QString &id, bool expanded);
    // What a click, Return or Space on a section or guide title does.
    void toggle(int row);

    // The first row with this title, if any.
    std::optional<int> rowTitled(const QString &title) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The section keys.
    static QString courseKey(const QString &id) { return QStringLiteral("course:") + id; }
    static inline const QString guidesKey = QStringLiteral("guides");
    static inline const QString examplesKey = QStringLiteral("examples");

private:
    void rebuild();
    void addCourse(QList<QuelboLearnItem> &rows, const QuelboLearnCourse &course) const;
    void addGuides(QList<QuelboLearnItem> &rows) const;
    void addExamples(QList<QuelboLearnItem> &rows) const;

    QuelboSettingsStore &defaults_;
    std::optional<QUrl> selectedFile_;
    QList<QuelboLearnCourse> courses_;
    QList<QuelboLearnLesson> examples_;
    QSet<QString> completed_;
    QSet<QString> expandedCourseIDs_{QStringLiteral("python-basics")};
    bool usingQuelboExpanded_ = false;
    bool examplesExpanded_ = false;
    QSet<QString> expandedGuideIDs_;
};
