/*
 * Declares a settings page that holds a reference to its dialog and pointers to the widgets it
 * fills. The dialog owns the data, and the page neither watches it nor keeps a copy, so the caller
 * runs refresh() after a change. The accessors hand out the live widgets, which belong to their Qt
 * parents and must not be deleted by the caller.
 */
#pragma once

#include <QWidget>

class QButtonGroup;
class QPushButton;
class QRadioButton;
class QuelboProjectSettingsGroup;
class QuelboProjectSettingsPathField;
class QuelboProjectSettingsValueRow;
class QuelboProjectSettingsView;

// The "Interpreter" section: the mode, the custom executable, and what the
// choice means now, row by row, with the Helper's buttons.
class QuelboProjectInterpreterSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit QuelboProjectInterpreterSettingsView(QuelboProjectSettingsView &dialog, QWidget *parent = nullptr);

    void refresh();

    // The index is the position in the switcher: 0 for the project's .venv, 1 for embedded, 2 for
    // custom.
    QRadioButton *modeButton(int index) const;
    QuelboProjectSettingsPathField *customPathField() const { return customPath_; }
    QuelboProjectSettingsValueRow *statusRow() const { return status_; }
    QuelboProjectSettingsValueRow *pythonRow() const { return python_; }
    QuelboProjectSettingsValueRow *executableRow() const { return executable_; }
    QuelboProjectSettingsValueRow *versionCheckRow() const { return versionCheck_; }
    QuelboProjectSettingsValueRow *virtualEnvironmentRow() const { return venv_; }
    QuelboProjectSettingsValueRow *virtualEnvironmentPathRow() const { return venvPath_; }
    QWidget *helperRow() const { return helperRow_; }
    QPushButton *getHelperButton() const { return getHelper_; }
    QPushButton *refreshButton() const { return refresh_; }
    QuelboProjectSettingsGroup *group() const { return group_; }

private:
    // Kept as a reference and used by each click handler, so the dialog must outlive this view.
    QuelboProjectSettingsView &dialog_;
    QuelboProjectSettingsGroup *group_;
    // The ids in this group are positions in the mode order of the .cpp file, not enum values.
    QButtonGroup *modes_;
    QuelboProjectSettingsPathField *customPath_;
    QuelboProjectSettingsValueRow *status_;
    QuelboProjectSettingsValueRow *python_;
    QuelboProjectSettingsValueRow *executable_;
    QuelboProjectSettingsValueRow *versionCheck_;
    QuelboProjectSettingsValueRow *venv_;
    QuelboProjectSettingsValueRow *venvPath_;
    QWidget *helperRow_;
    QPushButton *getHelper_;
    QPushButton *refresh_;
};
