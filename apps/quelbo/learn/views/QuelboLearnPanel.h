#pragma once

#include "apps/quelbo/learn/QuelboLearnContent.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QSet>

class QVBoxLayout;
class QuelboThemedScrollView;
class QuelboWorkspaceSession;

// The Learn tool window: the "Python Basics" course with its lessons and
// completion marks, short guides to the project window's workflows, and the
// example scripts. Opening a lesson or an example opens its local copy in
// the editor through the workspace model; the only thing the panel writes
// itself is the set of completed lessons.
class QuelboLearnPanel : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    explicit QuelboLearnPanel(QuelboWorkspaceSession &session, QWidget *parent = nullptr);

    // Reads the course, the examples and the completions again.
    void load();
    const QList<QuelboLearnCourse> &courses() const { return courses_; }
    const QList<QuelboLearnLesson> &examples() const { return examples_; }
    const QSet<QString> &completedLessonIDs() const { return completed_; }

    std::optional<QUrl> currentLessonURL(const QuelboLearnCourse &course) const;
    void toggleCompletion(const QUrl &lessonURL);
    void openLessonFile(const QUrl &url);
    void perform(std::optional<QuelboProductGuideAction> action);

    void setCourseExpanded(const QString &id, bool expanded);
    void setUsingQuelboExpanded(bool expanded);
    void setExamplesExpanded(bool expanded);
    void setGuideExpanded(const QString &id, bool expanded);

protected:
    void refresh() override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void addCourse(const QuelboLearnCourse &course);
    void addGuides();
    void addExamples();
    void fitContentHeight();

    QuelboThemedScrollView *scroll_;
    QVBoxLayout *holder_;
    QVBoxLayout *sections_ = nullptr;
    QList<QuelboLearnCourse> courses_;
    QList<QuelboLearnLesson> examples_;
    QSet<QString> completed_;
    QSet<QString> expandedCourseIDs_{QStringLiteral("python-basics")};
    bool usingQuelboExpanded_ = false;
    bool examplesExpanded_ = false;
    QSet<QString> expandedGuideIDs_;
};

// Makes the Learn tool window of every project window this panel.
class QuelboWorkspaceSurfaceFactories;
void registerLearnPanel(QuelboWorkspaceSurfaceFactories &factories);
