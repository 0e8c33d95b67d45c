#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/run/QuelboDebugEvaluation.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QuelboDebugController;

// Evaluate Expression: a Python expression typed while the program is
// paused is evaluated in the selected stack frame, and its value (or the
// error) is shown below the field, so several can be tried in turn. With
// pdb the expression is typed into the debug shell and the dialog closes:
// pdb prints the answer in the debug surface.
class QuelboEvaluateExpressionDialog : public QDialog {
    Q_OBJECT
public:
    QuelboEvaluateExpressionDialog(QuelboDebugController &debugging, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    QLineEdit *expressionField() const { return field_; }
    QPushButton *evaluateButton() const { return evaluate_; }
    QPushButton *cancelButton() const { return cancel_; }
    // The answer's box and its caption ("Evaluating…", "Result" or "Error").
    QPlainTextEdit *resultView() const { return result_; }
    QLabel *resultCaption() const { return resultCaption_; }
    // The last answer shown, none before the first or while one is awaited.
    const std::optional<QuelboDebugEvaluation> &shownEvaluation() const { return shown_; }
    bool isEvaluating() const { return evaluating_; }

    // Evaluates the field's trimmed text; an empty one does nothing.
    void evaluate();

Q_SIGNALS:
    // An answer arrived and is shown (or, for pdb, the dialog closed).
    void evaluated();

private:
    void present(const QuelboDebugEvaluation &evaluation);
    void updateState();

    QuelboDebugController &debugging_;
    QuelboChromeColors ink_;
    QLineEdit *field_;
    QLabel *resultCaption_;
    QPlainTextEdit *result_;
    QPushButton *evaluate_;
    QPushButton *cancel_;
    std::optional<QuelboDebugEvaluation> shown_;
    bool evaluating_ = false;
    int generation_ = 0; // an answer for an older evaluation is dropped
};
