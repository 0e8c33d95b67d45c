#pragma once

#include "apps/quelbo/learn/QuelboLearnContent.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QPointer>
#include <QSet>

#include <functional>

class QModelIndex;
class QuelboEditorTabsModel;
class QuelboLearnButtonsDelegate;
class QuelboLearnDelegate;
class QuelboLearnItemsModel;
class QuelboThemedListView;

// The Learn tool window: the "Python Basics" course with its lessons and
// completion marks, short guides to the project window's workflows, and the
// example scripts, as one keyboard list. Opening a lesson or an example
// opens its local copy in the editor through the documents model; a
// guide's button takes the user where its workflow happens.
//
// Keys: Return opens a lesson or example, opens or closes a section or a
// guide, and presses a row's first button; Space marks the current lesson
// complete or not (on the lesson or on its buttons) and otherwise does what
// Return does.
class QuelboLearnPanel : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    // What the panel shows and acts on: the learn items (the panel takes
    // them over), the documents it opens lessons in and follows, and what a
    // guide's button does in the window.
    struct Models {
        QuelboLearnItemsModel &items;
        QuelboEditorTabsModel &documents;
        std::function<void(QuelboProductGuideAction)> perform;
    };

    explicit QuelboLearnPanel(Models models, QWidget *parent = nullptr);

    // Reads the course, the examples and the completions again.
    void load();
    const QList<QuelboLearnCourse> &courses() const;
    const QList<QuelboLearnLesson> &examples() const;
    const QSet<QString> &completedLessonIDs() const;

    std::optional<QUrl> currentLessonURL(const QuelboLearnCourse &course) const;
    void toggleCompletion(const QUrl &lessonURL);
    void openLessonFile(const QUrl &url);
    void perform(std::optional<QuelboProductGuideAction> action);

    void setCourseExpanded(const QString &id, bool expanded);
    void setUsingQuelboExpanded(bool expanded);
    void setExamplesExpanded(bool expanded);
    void setGuideExpanded(const QString &id, bool expanded);

    QuelboThemedListView *list() const { return list_; }
    QuelboLearnItemsModel &items() const { return items_; }
    QuelboLearnButtonsDelegate *buttonsDelegate() const { return buttons_; }
    // What Return (or a click) and Space do on a row.
    void activate(int row);
    void toggle(int row);
    // A click on a row's button.
    void pressButton(int row, int button);

protected:
    void refresh() override;
    void showEvent(QShowEvent *event) override;

private:
    QuelboLearnDelegate *delegateFor(const QModelIndex &index) const;
    std::optional<int> buttonAt(const QModelIndex &index, const QPoint &position) const;

    QuelboLearnItemsModel &items_;
    QPointer<QuelboEditorTabsModel> documents_;
    std::function<void(QuelboProductGuideAction)> perform_;
    QuelboThemedListView *list_;
    QList<QuelboLearnDelegate *> delegates_;
    QuelboLearnDelegate *sections_;
    QuelboLearnDelegate *lessons_;
    QuelboLearnDelegate *notes_;
    QuelboLearnDelegate *guides_;
    QuelboLearnButtonsDelegate *buttons_;
    // The colours the delegates were last given; none before the first refresh.
    std::optional<QuelboChromeColors> builtInk_;
};

// What the Learn panel of a window is handed: new learn items over the
// user defaults of the window's `session`, its documents, and guide buttons
// acting on it.
class QuelboWorkspaceSession;
QuelboLearnPanel::Models quelboLearnPanelModels(QuelboWorkspaceSession &session);

// Makes the Learn tool window of every project window this panel.
class QuelboWorkspaceSurfaceFactories;
void registerLearnPanel(QuelboWorkspaceSurfaceFactories &factories);
