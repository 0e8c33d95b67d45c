#pragma once

#include <QFrame>

#include <functional>
#include <optional>

class QLineEdit;

// The small transient popup in which the user types a Python condition for
// a breakpoint; it closes when the user clicks elsewhere.
class QuelboBreakpointConditionController : public QFrame {
    Q_OBJECT
public:
    using Save = std::function<void(const std::optional<QString> &)>;
    QuelboBreakpointConditionController(qint64 line, const std::optional<QString> &initialCondition, Save onSave,
                                        QWidget *parent = nullptr);

    qint64 line() const { return line_; }
    QLineEdit *conditionField() const { return conditionField_; }
    // Trimmed; blank text clears the condition. Both close the popup.
    void saveCondition();
    void clearCondition();

private:
    qint64 line_;
    Save onSave_;
    QLineEdit *conditionField_;
};
