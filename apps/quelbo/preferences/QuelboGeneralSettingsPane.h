#pragma once

#include "apps/quelbo/preferences/QuelboSettingsForm.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

// The General pane: opening Quelbo at login (the desktop's autostart
// entry), the way into the built-in Python guide, and a note that project
// settings stay with each project. It writes nothing into the settings
// document.
class QuelboGeneralSettingsPane final : public QuelboSettingsForm {
    Q_OBJECT
public:
    struct Services {
        // Shows the guide window; empty: the guide is not available.
        std::function<void()> openGuide;
        // The autostart entry and the program it starts.
        QString loginEntryPath;
        QString executablePath;
    };
    // The guide through `openGuide`, the standard autostart entry, this program.
    static Services standardServices(std::function<void()> openGuide);

    explicit QuelboGeneralSettingsPane(Services services, QWidget *parent = nullptr);

    QCheckBox *launchAtLoginToggle() const { return launchAtLogin_; }
    QPushButton *openGuideButton() const { return openGuide_; }
    // Why the last change of the login item failed; hidden after a success.
    QLabel *loginError() const { return loginError_; }

private:
    void refresh();

    Services services_;
    QCheckBox *launchAtLogin_ = nullptr;
    QLabel *loginError_ = nullptr;
    QPushButton *openGuide_ = nullptr;
};
