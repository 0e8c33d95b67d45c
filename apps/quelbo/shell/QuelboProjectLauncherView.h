#pragma once

#include "apps/quelbo/project/QuelboRecentProjectStore.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QuelboBoxLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QuelboHelperClient;
class QuelboProjectLauncherModel;
class QuelboThemedScrollView;

// The launcher's content: the application's name and version, the search
// over the recent projects, the three buttons and the list of projects.
// It keeps only the selection, the search focus and the clone sheet; every
// effect goes through the model.
class QuelboProjectLauncherView : public QWidget {
    Q_OBJECT
public:
    // The clone sheet reaches the Helper through helper.
    QuelboProjectLauncherView(QuelboProjectLauncherModel &model, QuelboHelperClient &helper, QWidget *parent = nullptr);

    QuelboProjectLauncherModel &model() const { return model_; }
    int selectedIndex() const { return selectedIndex_; }
    QString countText() const;
    void openSelectedProject();
    void moveSelection(int step);
    void clearSearch();
    void focusSearch();
    void showCloneRepository();
    static QString appVersion();

    // For tests and screenshots: the parts a user sees.
    QLineEdit *searchField() const { return search_; }
    QString sectionTitleText() const;
    QList<QWidget *> rowWidgets() const { return rows_; }
    bool showsEmptyState() const;

Q_SIGNALS:
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void restyle();
    void updateSelection();

    QuelboProjectLauncherModel &model_;
    QuelboHelperClient &helper_;
    int selectedIndex_ = 0;
    QString lastQuery_;
    QLabel *icon_ = nullptr;
    QLabel *title_ = nullptr;
    QuelboBoxLabel *version_ = nullptr;
    QLabel *subtitle_ = nullptr;
    QWidget *searchBox_ = nullptr;
    QLabel *searchIcon_ = nullptr;
    QLineEdit *search_ = nullptr;
    QToolButton *clear_ = nullptr;
    QuelboBoxLabel *hint_ = nullptr;
    QList<QWidget *> buttons_;
    QLabel *sectionTitle_ = nullptr;
    QLabel *count_ = nullptr;
    QStackedWidget *listStack_ = nullptr;
    QuelboThemedScrollView *scroll_ = nullptr;
    QWidget *rowsHost_ = nullptr;
    QVBoxLayout *rowsLayout_ = nullptr;
    QList<QWidget *> rows_;
    QLabel *emptySymbol_ = nullptr;
    QLabel *emptyTitle_ = nullptr;
    QLabel *emptyMessage_ = nullptr;
};
