#pragma once

#include "QuelboPanelDisplayMode.h"

#include "apps/quelbo/workspace/chrome/QuelboPanelManagementMenu.h"

#include <functional>

// The options of a panel header: open the panel in its own window or dock
// it again, minimize it, collapse its tree, remove it from the toolbar.
class QuelboPanelOptionsMenu : public QuelboPanelManagementMenu {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> move;
        std::function<void()> minimize;
        std::function<void()> remove;
        std::function<void()> collapseAll; // shown only when set
        bool canRemove = true;
    };

    QuelboPanelOptionsMenu(const QuelboChromeColors &ink, QuelboPanelDisplayMode displayMode, Actions actions, QWidget *parent = nullptr);

    // "Minimize" in a detached window: the application's key window, if any.
    static void minimizeKeyWindow();

    // The item titles in order, a divider as an empty text.
    QStringList itemTitles() const;
    // Runs the item of that title (tests and keyboard users reach it so).
    bool trigger(const QString &title);
};
