#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantContext.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProjectAction.h"
#include "apps/quelbo/workspace/model/QuelboEditorResult.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The decisions of the window that hosts the chat panel beside a project
// window: what the panel learns of that window, where it opens, and what the
// user is asked before a proposed project action starts.
namespace QuelboAssistantPanelHosting {

// The chat window's width, and the gap it keeps to the project window.
inline constexpr int windowWidth = 380;
inline constexpr int windowGap = 8;
// At most this many project files are named in the overview.
inline constexpr qsizetype maximumOverviewFiles = 200;

// What the project window shows when the panel asks.
struct WindowState {
    QUrl projectURL;
    std::optional<QUrl> fileURL;
    // The current file's text (the editor's, unsaved edits included).
    std::optional<QString> fileText;
    std::optional<QuelboEditorSelection> selection;
    // The project's files, relative to its folder, in tree order.
    QStringList projectFiles;
};

// The panel's context: the project and its overview always; the current
// file, its text and the selection only when the assistant's path policy
// allows the file (a secret file or one outside the project stays out).
QuelboAssistantContext context(const WindowState &state);

// The project's name and the files the assistant may read, one a line.
QString projectOverview(const QUrl &projectURL, const QStringList &files);

// The chat window's frame: as tall as the project window and on its right,
// else on its left, else over its right edge, always on the screen.
QRect frameBeside(const QRect &projectFrame, const QRect &available, int width = windowWidth);

// The question before a proposed project action.
struct ActionReview {
    bool allowed = false; // false: the action belongs to another project
    QString text;
    QString informativeText;
    QString confirmTitle; // the button that starts it
};
ActionReview actionReview(const QuelboAssistantProjectActionProposal &proposal, const QUrl &projectURL);

} // namespace QuelboAssistantPanelHosting
