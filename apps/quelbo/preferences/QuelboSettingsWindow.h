#pragma once

#include "apps/quelbo/preferences/QuelboSettingsSection.h"
#include "apps/quelbo/workspace/chrome/QuelboSidebarList.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QListWidget;
class QVBoxLayout;
class QuelboSettingsPanes;
class QuelboSettingsStore;

// The one settings window of the application: a sidebar of sections and,
// beside it, the pane of the selected one. It opens at `contentSize` and can
// be resized down to what its panes need; where it was
// left is kept in the user defaults under its own key. A section is asked
// for by its raw value through the notification centre, so every open
// settings view follows one request. Main thread only.
class QuelboSettingsWindow final : public QWidget {
    Q_OBJECT
public:
    static inline const QString frameAutosaveName = QStringLiteral("settings1");
    static constexpr QSize contentSize{700, 600};
    static constexpr int sidebarMinimumWidth = 190;
    static constexpr int sidebarMaximumWidth = 220;

    // The process-wide window, created on first use.
    static QuelboSettingsWindow &shared();
    // Runs once on the shared window right after it is made (the shell gives
    // it the application's menu bar).
    static void setWindowSetUp(std::function<void(QuelboSettingsWindow &)> setUp);
    // Shows the shared window in front; with a section, then asks every
    // settings view to switch to it.
    static void showWindow(std::optional<QuelboSettingsSection> section = std::nullopt);
    // Every open settings window switches to the section of that raw value;
    // a text that names no section changes nothing.
    static void requestSection(const QString &rawValue);
    // "NSWindow Frame settings1": the window's place in the user defaults.
    static QString frameKey();

    // Tests hand their own defaults and panes; empty: the standard ones.
    explicit QuelboSettingsWindow(QuelboSettingsStore *defaults = nullptr, QuelboSettingsPanes *panes = nullptr,
                                  QWidget *parent = nullptr);
    ~QuelboSettingsWindow() override;

    QuelboSettingsSection selectedSection() const { return selected_; }
    // Shows the section's pane ("shortcuts" and "files" show Editing); the
    // pane is built anew unless the section is already shown.
    void selectSection(QuelboSettingsSection section);
    // The pane shown, or none while its section has no pane.
    QWidget *currentPane() const { return pane_; }
    QListWidget *sidebar() const { return sidebar_; }
    // Front, active and unminimised; centred the first time when no place was kept.
    void present();

protected:
    bool event(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Escape closes the window, as it closes every dialog, once the control
    // that has the keyboard (an open list, a field's completion) has not used it.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The window and its panes in the selected theme's surfaces and accent;
    // follows every theme change while open.
    void applyTheme();
    void handleRequest(const QString &rawValue);
    void rebuildPane();
    void restoreFrame();
    void saveFrame();

    QuelboSettingsStore &defaults_;
    QuelboSettingsPanes &panes_;
    QuelboSidebarList *sidebar_ = nullptr;
    QVBoxLayout *paneHolder_ = nullptr;
    QPointer<QWidget> pane_;
    QuelboSettingsSection selected_ = QuelboSettingsSection::general;
    bool restoredFrame_ = false;
    bool building_ = true;
};
