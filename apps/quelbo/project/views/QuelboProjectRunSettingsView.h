#pragma once

#include <QWidget>

class QButtonGroup;
class QLabel;
class QRadioButton;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;
class QuelboProjectSettingsGroup;
class QuelboProjectSettingsPathField;
class QuelboProjectSettingsValueRow;
class QuelboProjectSettingsView;
class QuelboRunConfigurationListModel;
class QuelboThemedListView;

// The run section: the project's run configurations on the left, the
// selected one's form on the right (name, what it runs: a script or a
// module, working directory,
// arguments, environment) and the terminal's folder, each followed by a
// status that follows every keystroke. The list shows the configurations as
// last committed (a list operation commits the edit first); its current row
// is the configuration being edited, and its rows' menus rename, duplicate
// and delete.
class QuelboProjectRunSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit QuelboProjectRunSettingsView(QuelboProjectSettingsView &dialog, QWidget *parent = nullptr);

    void refresh();
    // Selects the configuration and moves the keyboard focus to its name.
    void rename(const QString &id);

    // One row per configuration, in list order.
    QuelboThemedListView *configurationList() const { return list_; }
    const QuelboRunConfigurationListModel &configurations() const { return *configurations_; }
    QToolButton *addButton() const { return add_; }
    QToolButton *duplicateButton() const { return duplicate_; }
    QToolButton *removeButton() const { return remove_; }
    QLineEdit *nameField() const { return name_; }
    QuelboProjectSettingsPathField *scriptField() const { return script_; }
    // Script or module: what the configuration runs.
    QRadioButton *scriptChoice() const { return runsScript_; }
    QRadioButton *moduleChoice() const { return runsModule_; }
    QLineEdit *moduleField() const { return module_; }
    QuelboProjectSettingsValueRow *moduleStatus() const { return moduleStatus_; }
    QuelboProjectSettingsPathField *workingDirectoryField() const { return workingDirectory_; }
    QLineEdit *argumentsField() const { return arguments_; }
    QPlainTextEdit *environmentField() const { return environment_; }
    QuelboProjectSettingsPathField *terminalDirectoryField() const { return terminal_; }
    QuelboProjectSettingsValueRow *scriptStatus() const { return scriptStatus_; }
    QuelboProjectSettingsValueRow *workingDirectoryStatus() const { return workingDirectoryStatus_; }
    QuelboProjectSettingsValueRow *argumentsStatus() const { return argumentsStatus_; }
    QuelboProjectSettingsValueRow *environmentStatus() const { return environmentStatus_; }
    QuelboProjectSettingsValueRow *terminalDirectoryStatus() const { return terminalStatus_; }
    QuelboProjectSettingsGroup *group() const { return group_; }

private:
    QWidget *makeColumn();
    void select(const QString &id);
    void popUpMenu(const QString &id, const QPoint &where);

    QuelboProjectSettingsView &dialog_;
    QToolButton *add_ = nullptr;
    QToolButton *duplicate_ = nullptr;
    QToolButton *remove_ = nullptr;
    QuelboRunConfigurationListModel *configurations_ = nullptr;
    QuelboThemedListView *list_ = nullptr;
    QuelboProjectSettingsGroup *group_ = nullptr;
    QLineEdit *name_ = nullptr;
    QuelboProjectSettingsPathField *script_ = nullptr;
    QRadioButton *runsScript_ = nullptr;
    QRadioButton *runsModule_ = nullptr;
    QLineEdit *module_ = nullptr;
    QuelboProjectSettingsValueRow *moduleStatus_ = nullptr;
    QuelboProjectSettingsPathField *workingDirectory_ = nullptr;
    QLineEdit *arguments_ = nullptr;
    QPlainTextEdit *environment_ = nullptr;
    QuelboProjectSettingsPathField *terminal_ = nullptr;
    QuelboProjectSettingsValueRow *scriptStatus_ = nullptr;
    QuelboProjectSettingsValueRow *workingDirectoryStatus_ = nullptr;
    QuelboProjectSettingsValueRow *argumentsStatus_ = nullptr;
    QuelboProjectSettingsValueRow *environmentStatus_ = nullptr;
    QuelboProjectSettingsValueRow *terminalStatus_ = nullptr;
    bool refreshing_ = false;
};
