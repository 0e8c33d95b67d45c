#pragma once

#include "apps/quelbo/workspace/model/QuelboDebugLocation.h"
#include "apps/quelbo/workspace/model/QuelboDebugSessionModel.h"
#include "QuelboTerminalSurface.h"

#include "apps/quelbo/workspace/chrome/QuelboNeededHeight.h"
#include "apps/quelbo/workspace/chrome/QuelboBoxField.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QList>
#include <QString>

#include <optional>

class QuelboBookmarksModel;
class QuelboDebugController;
class QuelboRunModel;

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QuelboDockButton;
class QuelboElidedLabel;
class QuelboTerminalSurface;
class QuelboVisualDebuggerBody;

// The results dock's Debug page: a header with the debugger's state, its
// actions and an evaluate field, over the visual debugger while the session
// model has a visual session and the pdb terminal of the debug surface
// otherwise. Every action goes through the workspace model or the session;
// the page keeps only the evaluate field's text.
class QuelboDebugSurface : public QuelboWorkspaceViewBase, public QuelboNeededHeight {
    Q_OBJECT
public:
    enum class Tone { gold, muted };
    struct StateLabel {
        QString symbol;
        Tone symbolTone = Tone::muted;
        QString text;
        Tone textTone = Tone::muted;
        bool operator==(const StateLabel &) const = default;
    };
    // The icon follows the window's debug location, the text the session.
    static StateLabel stateLabel(bool hasVisualSession, const QuelboDebugSessionModel::State &state,
                                 const QString &statusMessage, const std::optional<QuelboDebugLocation> &location);

    enum class ActionKind { breakpoints, callStack, locals };
    struct Action {
        ActionKind kind;
        QString title;     // the wide header's button
        QString menuTitle; // the compact header's menu item
        QString toolTip;
        bool operator==(const Action &) const = default;
    };
    // The header's actions: the two that type pdb commands only without a visual session.
    static QList<Action> actions(bool hasVisualSession, qsizetype breakpointCount);
    // "p " and the trimmed expression, or none when nothing is left.
    static std::optional<QString> evaluationCommand(const QString &expression);
    // The wide header when its ideal width fits, else the compact one.
    static bool fitsWideHeader(qreal availableWidth, qreal wideIdealWidth) { return availableWidth >= wideIdealWidth; }

    // The debug session it shows and the controller its commands go to, the
    // breakpoints it counts and shows, the run (where the console debugger
    // stopped) and what the console debugger's terminal shows.
    struct Models {
        QuelboDebugSessionModel &debugger;
        QuelboBookmarksModel &bookmarks;
        QuelboRunModel &run;
        QuelboDebugController &debugging;
        QuelboTerminalSurface::Models console;
    };

    explicit QuelboDebugSurface(Models models, QWidget *parent = nullptr);

    // Runs an action as its button or menu item does.
    void perform(ActionKind kind);
    // Evaluates the field's expression: sends it trimmed and empties the field.
    void evaluate();

    bool isWideHeader() const { return wide_; }
    QString stateText() const;
    QLineEdit *expressionField() const { return field_; }
    QuelboDockButton *evaluateButton() const { return evaluateButton_; }
    // The wide header's action buttons and the compact menu's items, as shown.
    QStringList actionTitles() const;
    QStringList menuTitles() const;
    QuelboVisualDebuggerBody *visualBody() const { return visual_; }
    QuelboTerminalSurface *consoleBody() const { return console_; }
    // The body shown now.
    QWidget *shownBody() const;
    // The header and the visual debugger's parts at their least, while it is shown.
    int neededHeight() const override;

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildActions(const QList<Action> &actions);
    void chooseHeader();
    void showBody(bool visual);
    qreal wideIdealWidth() const;

    Models models_;
    QuelboDebugSessionModel *debugger_;
    bool wide_ = true;
    QList<Action> shownActions_;
    QWidget *header_;
    QHBoxLayout *wideRow_;
    QWidget *wideActions_;
    QHBoxLayout *wideActionsRow_;
    QHBoxLayout *compactTop_;
    QHBoxLayout *compactBottom_;
    QLabel *wideIcon_;
    QLabel *wideText_;
    QLabel *compactIcon_;
    QuelboElidedLabel *compactText_;
    QToolButton *menuButton_;
    QuelboBoxField *field_;
    QuelboDockButton *evaluateButton_;
    QWidget *wideHeader_;
    QWidget *compactHeader_;
    QStackedWidget *body_;
    QuelboVisualDebuggerBody *visual_ = nullptr;
    QuelboTerminalSurface *console_ = nullptr;
};
