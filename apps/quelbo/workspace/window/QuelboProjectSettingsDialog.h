#pragma once

#include "apps/quelbo/project/QuelboProjectSettingsTypes.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QStackedLayout;
class QuelboHelperStatusModel;
class QuelboProjectSettingsModel;
class QuelboRunController;
class QuelboWorkspaceWindowSurfaces;
struct QuelboProjectSettingsDialogActions;

// The project settings sheet of a project window. While the model holds no
// settings snapshot it shows a waiting view and has the snapshot read; once
// one is there, the settings view registered for the window takes its place
// (built once, so edits survive later model changes). Closing goes through
// the model: the window closes the sheet when `projectSettingsPresented`
// turns false.
class QuelboProjectSettingsDialog : public QDialog {
    Q_OBJECT
public:
    struct Models {
        // Opens and closes the sheet, and at which section.
        QuelboProjectSettingsModel &settings;
        // Holds the settings snapshot the sheet shows.
        QuelboHelperStatusModel &helper;
        QuelboRunController &execution;
        std::shared_ptr<QuelboWorkspaceWindowSurfaces> surfaces;
    };

    QuelboProjectSettingsDialog(Models models, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    static QString waitingText() { return QStringLiteral("Reading project interpreter and environment\u2026"); }

    QWidget *waitingView() const { return waiting_; }
    QWidget *settingsView() const { return settings_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sync();
    void readSnapshot();
    void fitSettingsView();
    // What the sheet's view can ask of the window.
    QuelboProjectSettingsDialogActions actions() const;

    QPointer<QuelboProjectSettingsModel> settingsModel_;
    QPointer<QuelboHelperStatusModel> helper_;
    QPointer<QuelboRunController> execution_;
    std::shared_ptr<QuelboWorkspaceWindowSurfaces> surfaces_;
    QuelboChromeColors ink_;
    QStackedLayout *stack_;
    QWidget *waiting_;
    QWidget *settings_ = nullptr;
    bool reading_ = false;
};
