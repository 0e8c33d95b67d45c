#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

// Cancel and Save at the trailing edge. Save is the default button, so
// Return presses it while it is enabled; its tooltip can say why it is not.
class QuelboProjectSettingsFooter : public QWidget {
    Q_OBJECT
public:
    QuelboProjectSettingsFooter(std::function<void()> onCancel, std::function<void()> onSave, QWidget *parent = nullptr);

    void setSaveState(bool isSaveDisabled, const std::optional<QString> &saveHelp);

    QPushButton *cancelButton() const { return cancel_; }
    QPushButton *saveButton() const { return save_; }

private:
    QPushButton *cancel_;
    QPushButton *save_;
};
