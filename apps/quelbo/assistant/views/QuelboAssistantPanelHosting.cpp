/*
 * Turns plain values taken from a project window into the panel's context, a window frame and the
 * wording of a question, without touching a widget or keeping state. context() fills its result
 * step by step and stops at the first thing that is absent or refused, so an early return is a
 * normal, smaller answer. The path policy gates both the current file there and the names listed
 * by projectOverview().
 */
#include "QuelboAssistantPanelHosting.h"

#include "apps/quelbo/assistant/model/QuelboAssistantProjectActionTitle.h"
#include "apps/quelbo/assistant/core/QuelboAssistantPathPolicy.h"

#include <QDir>

#include <algorithm>

namespace QuelboAssistantPanelHosting {

namespace {

QString projectName(const QUrl &projectURL)
{
    return QDir(projectURL.toLocalFile()).dirName();
}

QString standardized(const QUrl &url)
{
    // Cleaning lets two spellings of one folder compare equal, such as "/work/app/" and
    // "/work/lib/../app". It works on the text alone, so a symbolic link and its target stay
    // different.
    return QDir::cleanPath(url.toLocalFile());
}

} // namespace

QuelboAssistantContext context(const WindowState &state)
{
    QuelboAssistantContext made;
    if (state.projectURL.isEmpty())
        return made;
    made.projectURL = state.projectURL;
    made.projectOverview = projectOverview(state.projectURL, state.projectFiles);
    // A missing or refused file ends the context here, before its address, text or selection is
    // copied.
    if (!state.fileURL || !isAssistantPathAllowed(*state.fileURL, state.projectURL))
        return made;
    made.fileURL = state.fileURL;
    made.currentFileContent = state.fileText;
    // The start must lie inside the text, while mid() cuts a length that runs past the end: in a
    // text of 10 characters, location 8 with length 5 gives the last 2, and location 10 gives no
    // selection.
    if (state.fileText && state.selection && state.selection->length > 0 && state.selection->location >= 0
        && state.selection->location < state.fileText->size())
        made.selectedText = state.fileText->mid(state.selection->location, state.selection->length);
    return made;
}

QString projectOverview(const QUrl &projectURL, const QStringList &files)
{
    QStringList lines{QStringLiteral("Project: ") + projectName(projectURL)};
    QStringList allowed;
    for (const QString &file : files) {
        if (isAssistantPathAllowed(QUrl::fromLocalFile(QDir(projectURL.toLocalFile()).filePath(file)), projectURL))
            allowed.append(file);
    }
    if (allowed.isEmpty())
        return lines.constFirst();
    lines.append(QStringLiteral("Files:"));
    // The limit counts names left after the policy check: 250 allowed files give 200 names and "…
    // and 50 more".
    lines.append(allowed.mid(0, maximumOverviewFiles));
    if (allowed.size() > maximumOverviewFiles)
        lines.append(QStringLiteral("… and %1 more").arg(allowed.size() - maximumOverviewFiles));
    return lines.join(QLatin1Char('\n'));
}

QRect frameBeside(const QRect &projectFrame, const QRect &available, int width)
{
    width = std::min(width, available.width());
    const int height = std::min(projectFrame.height(), available.height());
    int x = projectFrame.right() + 1 + windowGap;
    // QRect::right() is the last pixel inside, hence the ones added and subtracted. On a screen
    // from 0 to 1919 with width 380, a project window from 900 to 1899 gives x = 1908, which does
    // not fit, so x becomes 900 - 8 - 380 = 512. A left edge at 200 would give -188, and x falls
    // back to 1540.
    if (x + width - 1 > available.right()) {
        x = projectFrame.left() - windowGap - width;
        if (x < available.left())
            x = available.right() - width + 1;
    }
    // The height was capped to the screen's above, so the upper bound cannot fall below the lower
    // one, which std::clamp requires.
    const int y = std::clamp(projectFrame.top(), available.top(), available.bottom() - height + 1);
    return {x, y, width, height};
}

ActionReview actionReview(const QuelboAssistantProjectActionProposal &proposal, const QUrl &projectURL)
{
    ActionReview review;
    const QString title = quelboAssistantProjectActionTitle(proposal.action);
    // Returning here leaves allowed false and confirmTitle empty; the window then offers no button
    // that starts the action.
    if (standardized(proposal.projectURL) != standardized(projectURL)) {
        review.text = QStringLiteral("This project action belongs to another project.");
        review.informativeText = QStringLiteral("The assistant proposed “%1” for a project that is not open in this window. "
                                                "Nothing was started.")
                                     .arg(title);
        return review;
    }
    review.allowed = true;
    review.confirmTitle = title;
    const QString project = projectName(projectURL);
    switch (proposal.action.kind) {
    case QuelboAssistantProjectAction::Kind::projectTask:
        review.text = QStringLiteral("%1 in “%2”?").arg(title, project);
        review.informativeText = QStringLiteral("The assistant proposes the project's own %1 task, with the arguments "
                                                "set in the project settings. Its output appears in the results dock.")
                                     .arg(quelboProjectTaskRaw(proposal.action.task.value_or(QuelboProjectTask::test)));
        break;
    case QuelboAssistantProjectAction::Kind::runActiveConfiguration:
        review.text = QStringLiteral("Run the active configuration of “%1”?").arg(project);
        review.informativeText = QStringLiteral("The assistant proposes to run the configuration selected in the toolbar. "
                                                "Its output appears in the results dock.");
        break;
    case QuelboAssistantProjectAction::Kind::installProjectDependencies:
        review.text = QStringLiteral("Install the dependencies of “%1”?").arg(project);
        review.informativeText = QStringLiteral("The assistant proposes to install the dependencies the project declares "
                                                "into its environment. Quelbo Helper installs them; the status bar shows "
                                                "the progress.");
        break;
    }
    return review;
}

} // namespace QuelboAssistantPanelHosting
