// The feedback window as "Send Product Feedback…" opens it, then with a
// message written into the composer, then at its smallest.
#include "apps/quelbo/feedback/QuelboFeedbackTextEdit.h"
#include "apps/quelbo/feedback/QuelboFeedbackView.h"
#include "apps/quelbo/shell/QuelboFeedbackWindow.h"
#include "tests/support/ShotSupport.h"


int main(int argc, char **argv)
{
    const ShotSupport::Program program(argc, argv);
    const QString prefix = program.options.prefix();

    QuelboFeedbackWindow::show(nullptr);
    QuelboFeedbackWindow &window = QuelboFeedbackWindow::shared();
    ShotSupport::settle(500);
    ShotSupport::shot(window).save(prefix + "feedback.png");

    QuelboFeedbackTextEdit *editor = window.feedbackView().editor();
    editor->setFocus();
    editor->insertPlainText(QStringLiteral("The run output loses its colours after a second run of the same file."));
    ShotSupport::settle();
    ShotSupport::shot(window).save(prefix + "feedback-message.png");

    // At its smallest, with the application's menu bar above the composer.
    window.resize(QuelboFeedbackWindow::minimumContentSize);
    ShotSupport::settle();
    ShotSupport::shot(window).save(prefix + "feedback-minimum.png");
    return 0;
}
