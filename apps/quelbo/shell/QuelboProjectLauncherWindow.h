#pragma once

#include <QWidget>

class AppDelegate;
class QuelboProjectLauncherModel;
class QuelboProjectLauncherView;

// The launcher window "Welcome to Quelbo": one per process, its model made
// once and kept while the window is hidden and shown again.
class QuelboProjectLauncherScene : public QWidget {
    Q_OBJECT
public:
    explicit QuelboProjectLauncherScene(AppDelegate &delegate, QWidget *parent = nullptr);
    ~QuelboProjectLauncherScene() override;

    QuelboProjectLauncherModel &model() const { return *model_; }
    QuelboProjectLauncherView *view() const { return view_; }

private:
    QuelboProjectLauncherModel *model_ = nullptr;
    QuelboProjectLauncherView *view_ = nullptr;
};
