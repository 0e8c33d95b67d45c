#pragma once

#include "QuelboCodeEditorController.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QuelboLineNumberRulerView;
class QuelboCodeEditorView;
class QuelboCodeEditorFindBar;

// The native editor as the window shows it: the gutter at the left, the
// find bar above the code view, and the coordinator that holds the state.
// It follows the window's model, the editor settings, the application theme
// and the light or dark appearance, and updates the coordinator on each
// change; the coordinator decides what really needs applying.
class QuelboCodeEditorWidget : public QWidget {
    Q_OBJECT
public:
    using Coordinator = QuelboCodeEditorController;

    explicit QuelboCodeEditorWidget(QuelboEditorModelsRef workspace, QWidget *parent = nullptr,
                                    std::shared_ptr<QuelboLanguageService> languageService = {});
    ~QuelboCodeEditorWidget() override;

    Coordinator &coordinator() const { return *coordinator_; }
    QuelboCodeEditorView *textView() const { return textView_; }
    QuelboLineNumberRulerView *gutterView() const { return ruler_; }
    QuelboCodeEditorFindBar *findBar() const { return findBar_; }

    // Runs the update now (the model's changes arrive coalesced, once per turn).
    void updateEditor();

Q_SIGNALS:
    void testRunRequested(const QString &testID);

protected:
    void changeEvent(QEvent *event) override;

private:
    void scheduleUpdate();

    QuelboCodeEditorView *textView_;
    QuelboLineNumberRulerView *ruler_;
    QuelboCodeEditorFindBar *findBar_;
    std::unique_ptr<Coordinator> coordinator_;
    bool updateQueued_ = false;
};
