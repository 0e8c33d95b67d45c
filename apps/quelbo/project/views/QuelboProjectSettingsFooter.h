#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// Cancel and Save at the trailing edge. Save is the default button, so
// Return presses it while it is enabled. At the leading edge the footer says
// why Save is disabled, or why the last Save did not reach the disk.
class QuelboProjectSettingsFooter : public QWidget {
    Q_OBJECT
public:
    QuelboProjectSettingsFooter(std::function<void()> onCancel, std::function<void()> onSave, QWidget *parent = nullptr);

    void setSaveState(bool isSaveDisabled, const std::optional<QString> &saveHelp);
    // Why the last Save was not written; it stands until the next Save.
    void setSaveFailure(const std::optional<QString> &failure);

    // The text shown beside the buttons (empty when none).
    QString messageText() const;
    bool showsFailure() const { return failure_.has_value(); }

    QPushButton *cancelButton() const { return cancel_; }
    QPushButton *saveButton() const { return save_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void showMessage();

    QLabel *message_;
    QPushButton *cancel_;
    QPushButton *save_;
    std::optional<QString> disabledReason_;
    std::optional<QString> failure_;
};
