// The settings window at every section with a pane, written as PNG files.
#include "support/OfflineHelperUpdates.h"
#include "support/ShotSupport.h"

#include "apps/quelbo/preferences/QuelboPreferencesRegistration.h"
#include "apps/quelbo/preferences/QuelboSettingsPanes.h"
#include "apps/quelbo/preferences/QuelboSettingsWindow.h"

int main(int argc, char **argv)
{
    ShotSupport::Program program(argc, argv);
    registerPreferencePanes(QuelboSettingsPanes::shared(), {.openFeedback = [] {}, .helperClient = &offlineHelperClient(), .helperUpdates = &offlineHelperUpdates()});
    QuelboSettingsWindow &window = QuelboSettingsWindow::shared();
    window.present();
    for (QuelboSettingsSection section : QuelboSettingsSections::sidebar()) {
        if (!QuelboSettingsPanes::shared().hasPane(section))
            continue;
        window.selectSection(section);
        // The appearance previews are built after the pane is first drawn.
        ShotSupport::settle(400);
        const QPixmap image = ShotSupport::shot(window);
        image.save(program.options.prefix() + QuelboSettingsSections::rawValue(section) + ".png");
    }
    return 0;
}
