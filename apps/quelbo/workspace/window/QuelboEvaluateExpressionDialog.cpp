/*
 * Builds a small form with a field, a hidden answer box and two buttons, and runs one evaluation
 * at a time through the debug controller. evaluate() takes the field's text, marks the dialog as
 * waiting and hands the future's outcome to present(), which either fills the box or closes the
 * dialog. updateState() ties the Evaluate button to the field and to the waiting flag, so it has
 * to run after either changes.
 */
#include "QuelboEvaluateExpressionDialog.h"

#include "QuelboDialogHeader.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/run/QuelboDebugController.h"

#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/run/QuelboDebugSessionError.h"
#include "libs/utilities/QuelboFuture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sets both roles because a label draws with WindowText and a text edit with Text. The palette
// comes in as a copy, so the caller has to set the returned one on its widget.
QPalette withText(QPalette palette, const QColor &color)
{
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    return palette;
}

QColor errorColor(const QuelboChromeColors &ink) { return ink.colour(QuelboColourRole::error); }

} // namespace

QuelboEvaluateExpressionDialog::QuelboEvaluateExpressionDialog(QuelboDebugController &debugging, const QuelboChromeColors &ink,
                                                               QWidget *parent)
    : QDialog(parent)
    , debugging_(debugging)
    , ink_(ink)
{
    setWindowTitle(QStringLiteral("Evaluate Expression"));
    QuelboChromePainting::useDialogColours(this, ink);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::broad);
    column->setSpacing(QuelboSpacing::wider);
    // The layout keeps the dialog at its size hint, so it grows by itself when the hidden caption
    // and answer box are first shown.
    column->setSizeConstraint(QLayout::SetFixedSize);

    QHBoxLayout *header = QuelboDialogHeader::make(this, "function", QStringLiteral("Evaluate Expression"),
                                                  QStringLiteral("Evaluate a Python expression in the current stack frame."), ink);
    column->addLayout(header);

    // The field and the answer line up with the titles, past the symbol.
    auto *body = new QVBoxLayout;
    // The indent is the symbol's width plus the header's own spacing, so it follows if either
    // changes.
    body->setContentsMargins(QuelboDialogHeader::symbolSize + header->spacing(), 0, 0, 0);
    body->setSpacing(QuelboSpacing::regular);
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(QStringLiteral("Python expression"));
    field_->setFont(QuelboStyle::font(QuelboTextSize::title, QFont::Normal, true));
    field_->setMinimumSize(QuelboStyle::textWidth(field_, 58), QuelboControlSize::iconButton);
    body->addWidget(field_);

    resultCaption_ = new QLabel(this);
    resultCaption_->setFont(QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold));
    resultCaption_->setPalette(withText(resultCaption_->palette(), ink.colour(QuelboColourRole::muted)));
    resultCaption_->setTextFormat(Qt::PlainText);
    resultCaption_->hide();
    body->addWidget(resultCaption_);
    result_ = new QPlainTextEdit(this);
    result_->setReadOnly(true);
    result_->setFont(QuelboStyle::font(QuelboTextSize::title, QFont::Normal, true));
    result_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Room for five lines plus 12 pixels: a line spacing of 18 gives a height of 102. Longer
    // answers scroll.
    result_->setFixedHeight(result_->fontMetrics().lineSpacing() * 5 + 12);
    result_->setMinimumWidth(QuelboStyle::textWidth(result_, 58));
    QPalette resultColours = result_->palette();
    resultColours.setColor(QPalette::Base, ink.colour(QuelboColourRole::panel));
    result_->setPalette(resultColours);
    result_->hide();
    body->addWidget(result_);
    column->addLayout(body);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(QuelboSpacing::regular);
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Without this, Cancel would become the default button whenever it had focus, and Enter would
    // press it instead of Evaluate.
    cancel_->setAutoDefault(false);
    evaluate_ = new QPushButton(QStringLiteral("Evaluate"), this);
    evaluate_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(evaluate_);
    column->addLayout(buttons);

    connect(field_, &QLineEdit::textChanged, this, &QuelboEvaluateExpressionDialog::updateState);
    connect(evaluate_, &QPushButton::clicked, this, &QuelboEvaluateExpressionDialog::evaluate);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The field starts empty, so this first call leaves Evaluate disabled.
    updateState();
}

void QuelboEvaluateExpressionDialog::evaluate()
{
    const QString expression = field_->text().trimmed();
    // The button is disabled in both cases too, but this method is public and can be called
    // without it.
    if (expression.isEmpty() || evaluating_)
        return;
    evaluating_ = true;
    shown_.reset();
    // The callback captures this number by value. The first evaluation gets 1, and its answer
    // counts only while generation_ is still 1.
    const int generation = ++generation_;
    resultCaption_->setText(QStringLiteral("Evaluating\u2026"));
    resultCaption_->show();
    result_->clear();
    result_->show();
    updateState();
    QuelboFuture::whenFinished(debugging_.evaluateExpression(expression), this,
                               [this, generation](const QFuture<QuelboDebugEvaluation> &finished) {
        if (generation != generation_)
            return;
        // Cleared before present(), whose updateState() would otherwise leave Evaluate disabled
        // after the answer.
        evaluating_ = false;
        // A debugger that went away while evaluating gives no answer.
        present(finished.resultCount() > 0
                    ? finished.result()
                    : QuelboDebugEvaluation::error(quelboDebugSessionErrorMessage(QuelboDebugSessionError::unavailable())));
    });
}

void QuelboEvaluateExpressionDialog::present(const QuelboDebugEvaluation &evaluation)
{
    // Stored ahead of the pdb branch, so a listener to evaluated() can read the answer in both
    // cases.
    shown_ = evaluation;
    if (evaluation.kind == QuelboDebugEvaluation::Kind::typedIntoPdb) {
        // pdb prints the answer in the debug surface.
        Q_EMIT evaluated();
        accept();
        return;
    }
    const bool failed = evaluation.kind == QuelboDebugEvaluation::Kind::error;
    resultCaption_->setText(failed ? QStringLiteral("Error") : QStringLiteral("Result"));
    // The colour is set for each answer, since the box keeps its palette and a value after an
    // error would otherwise stay in the error colour.
    result_->setPalette(withText(result_->palette(), failed ? errorColor(ink_) : ink_.colour(QuelboColourRole::text)));
    result_->setPlainText(evaluation.text);
    // There is an answer on show now, so nothing is left to cancel; the button still rejects the
    // dialog.
    cancel_->setText(QStringLiteral("Close"));
    updateState();
    field_->setFocus();
    // With the old expression selected, typing replaces it and the next one can be tried at once.
    field_->selectAll();
    Q_EMIT evaluated();
}

void QuelboEvaluateExpressionDialog::updateState()
{
    // The same two conditions that evaluate() checks, with the text trimmed, so a field of spaces
    // counts as empty.
    evaluate_->setEnabled(!evaluating_ && !field_->text().trimmed().isEmpty());
}
