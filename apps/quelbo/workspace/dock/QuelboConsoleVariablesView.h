#pragma once

#include "apps/quelbo/workspace/model/QuelboConsoleVariable.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QPersistentModelIndex>

#include <optional>

class QuelboConsoleController;
class QuelboTerminalsModel;

class QButtonGroup;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QuelboBoxField;
class QuelboConsoleVariableDelegate;
class QuelboConsoleVariablesListModel;
class QuelboDockButton;
class QuelboThemedListView;

// The panel beside the Python Console: the variables the console last
// reported, narrowed by a filter and a search, refreshed on request, and a
// global's value replaced by a typed Python expression. It keeps no copy
// of the variables; every outcome arrives as the model's status line.
class QuelboConsoleVariablesView : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    enum class VariableFilter { all, locals, globals, values, functions };
    static QList<VariableFilter> allFilters();
    static QString label(VariableFilter filter);
    static std::optional<VariableFilter> filterFromRaw(const QString &raw);

    static bool isFunctionLike(const QuelboConsoleVariable &variable);
    static bool admits(VariableFilter filter, const QuelboConsoleVariable &variable);
    static QList<QuelboConsoleVariable> visibleVariables(const QList<QuelboConsoleVariable> &variables, VariableFilter filter,
                                                         const QString &searchText);
    static bool isEditable(const QuelboConsoleVariable &variable, bool executionRunning);
    static QString emptyMessage(VariableFilter filter, const QString &searchText);
    // The console's status ("3 variables in job.py") counting the rows the
    // filter and search leave: "2 of 3 variables in job.py".
    static QString shownCountStatus(const QString &status, qsizetype shown, qsizetype total);

    // The console's state it shows, and the console that reads and sets the variables.
    struct Models {
        QuelboTerminalsModel &terminals;
        QuelboConsoleController &console;
    };

    explicit QuelboConsoleVariablesView(Models models, QWidget *parent = nullptr);

    VariableFilter filter() const { return filter_; }
    void setFilter(VariableFilter filter);
    void setSearchText(const QString &text);
    void beginEditing(const QuelboConsoleVariable &variable);
    void commitEditing(const QuelboConsoleVariable &variable);
    void endEditing();

    std::optional<QString> editingVariableID() const { return editingID_; }
    QString editedExpression() const { return expression_; }
    void setEditedExpression(const QString &text) { expression_ = text; }
    // The rows shown, by variable id, and the message shown instead of them.
    QStringList shownRowIDs() const;
    QuelboThemedListView *list() const { return list_; }
    QuelboConsoleVariablesListModel *rows() const { return rows_; }
    // What a row says when its value cannot be set from the panel.
    static QString notEditableReason(const QuelboConsoleVariable &variable);
    QString shownMessage() const;
    QLabel *statusLabel() const { return status_; }
    QuelboDockButton *refreshButton() const { return refresh_; }
    QLineEdit *editor() const { return editor_; }

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;

private:
    Models models_;
    void showRows(const QList<QuelboConsoleVariable> &visible, bool executionRunning);
    std::optional<QuelboConsoleVariable> variableAt(const QModelIndex &index) const;
    void openEditor();
    void closeEditor();
    void showRowMenu(const QModelIndex &index, const QPoint &globalPosition);

    VariableFilter filter_ = VariableFilter::values;
    QString search_;
    std::optional<QString> editingID_;
    QString expression_;
    QWidget *header_;
    QLabel *title_;
    QuelboDockButton *refresh_;
    QLabel *status_;
    QWidget *controls_;
    QButtonGroup *filterButtons_;
    QuelboBoxField *searchField_;
    QStackedWidget *body_;
    QuelboConsoleVariablesListModel *rows_;
    QuelboConsoleVariableDelegate *delegate_;
    QuelboThemedListView *list_;
    QLabel *message_;
    QLineEdit *editor_ = nullptr;
    // The row whose editor is open.
    QPersistentModelIndex edited_;
    std::optional<QuelboTerminalModeState::EditFailure> refusedEdit_; // said on the row the user tried to edit
};
