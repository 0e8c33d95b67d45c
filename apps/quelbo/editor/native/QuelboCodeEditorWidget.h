#pragma once

#include "QuelboCodeEditorController.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QuelboLineNumberRulerView;
class QuelboNativeCodeTextView;
class QuelboNativeFindBar;
class QuelboNativeWorkspaceModel;

// The native editor as the window shows it: the gutter at the left, the
// find bar above the code view, and the coordinator that holds the state.
// It follows the window's model, the editor settings, the application theme
// and the light or dark appearance, and updates the coordinator on each
// change; the coordinator decides what really needs applying.
class QuelboNativeTextEditor : public QWidget {
    Q_OBJECT
public:
    using Coordinator = QuelboNativeEditorCoordinator;

    explicit QuelboNativeTextEditor(QuelboNativeWorkspaceModel *workspace, QWidget *parent = nullptr,
                                    std::shared_ptr<QuelboNativeLanguageService> languageService = {});
    ~QuelboNativeTextEditor() override;

    Coordinator &coordinator() const { return *coordinator_; }
    QuelboNativeCodeTextView *textView() const { return textView_; }
    QuelboLineNumberRulerView *gutterView() const { return ruler_; }
    QuelboNativeFindBar *findBar() const { return findBar_; }

    // Runs the update now (the model's changes arrive coalesced, once per turn).
    void updateEditor();

Q_SIGNALS:
    void testRunRequested(const QString &testID);

protected:
    void changeEvent(QEvent *event) override;

private:
    void scheduleUpdate();

    QPointer<QuelboNativeWorkspaceModel> workspace_;
    QuelboNativeCodeTextView *textView_;
    QuelboLineNumberRulerView *ruler_;
    QuelboNativeFindBar *findBar_;
    std::unique_ptr<Coordinator> coordinator_;
    bool updateQueued_ = false;
};
