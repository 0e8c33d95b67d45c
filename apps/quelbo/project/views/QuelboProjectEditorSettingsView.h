#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QuelboProjectSettingsGroup;
class QuelboProjectSettingsValueRow;
class QuelboProjectSettingsView;

// The "Editor" section: the project's language-server switch, whether
// analysis and the language features will work with the interpreter chosen
// in the dialog, and the Pyright install when it is missing.
class QuelboProjectEditorSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit QuelboProjectEditorSettingsView(QuelboProjectSettingsView &dialog, QWidget *parent = nullptr);

    void refresh();

    QCheckBox *languageServerSwitch() const { return switch_; }
    QuelboProjectSettingsValueRow *statusRow() const { return status_; }
    QuelboProjectSettingsValueRow *analysisPythonRow() const { return analysis_; }
    QList<QuelboProjectSettingsValueRow *> readyRows() const { return ready_; }
    QWidget *installRow() const { return installRow_; }
    QPushButton *installButton() const { return install_; }
    QLabel *helperCaption() const { return helperCaption_; }
    QLabel *errorLabel() const { return error_; }
    QuelboProjectSettingsGroup *group() const { return group_; }

private:
    QuelboProjectSettingsView &dialog_;
    QuelboProjectSettingsGroup *group_;
    QCheckBox *switch_;
    QuelboProjectSettingsValueRow *status_;
    QuelboProjectSettingsValueRow *analysis_;
    QList<QuelboProjectSettingsValueRow *> ready_;
    QWidget *installRow_;
    QProgressBar *spinner_;
    QPushButton *install_;
    QLabel *helperCaption_;
    QLabel *error_;
};
