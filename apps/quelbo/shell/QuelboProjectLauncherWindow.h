#pragma once

#include <QWidget>

class QuelboApplicationController;
class QuelboProjectLauncherModel;
class QuelboProjectLauncherView;

// The launcher window "Welcome to Quelbo": one per process, its model made
// once and kept while the window is hidden and shown again.
class QuelboProjectLauncherWindow : public QWidget {
    Q_OBJECT
public:
    explicit QuelboProjectLauncherWindow(QuelboApplicationController &delegate, QWidget *parent = nullptr);
    ~QuelboProjectLauncherWindow() override;

    QuelboProjectLauncherModel &model() const { return *model_; }
    QuelboProjectLauncherView *view() const { return view_; }

private:
    QuelboProjectLauncherModel *model_ = nullptr;
    QuelboProjectLauncherView *view_ = nullptr;
};
