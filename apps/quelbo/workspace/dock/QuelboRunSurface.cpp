/*
 * Shows a program's output, or a message while there is none, with a bar below it for a running
 * program or its input prompt. Buttons and the input field only pass requests to
 * models_.execution; refresh() reads the outcome back from the models and picks the page, the
 * recovery card and the bar from it. The card takes a detour: the output of a run that has ended
 * is searched on a thread pool, and the result comes back through need_ into
 * refreshRecoveryCard(). The bars must be built before the first colouring or refresh, as both use
 * their widgets unchecked.
 */
#include "QuelboRunSurface.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"

#include "QuelboDockBar.h"
#include "QuelboDockButton.h"
#include "QuelboDockStyle.h"
#include "QuelboEmptyStateSlot.h"
#include "QuelboRunningIndicator.h"
#include "QuelboRunOutputView.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/workspace/chrome/QuelboRecoveryCard.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/workspace/model/QuelboRunModel.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"

#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboFuture.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

// Depends on its arguments alone. A Python selection decides by itself, without a look at
// hasSelectedFile: "main.py" gives the title "Run main.py", which showEmptyState() turns into a
// button, and no footnote.
QuelboRunSurface::EmptyState QuelboRunSurface::emptyState(bool selectedFileIsPython, bool hasSelectedFile,
                                                          const QString &displayName)
{
    if (selectedFileIsPython)
        return {QStringLiteral("No output yet. Run ") + displayName + QStringLiteral(" to see it here."),
                QStringLiteral("Run ") + displayName, std::nullopt};
    // Without a run title no button is offered. The footnote needs a selected file: "notes.txt"
    // gives "notes.txt is not a Python file.", while no selection leaves it out, as the sentence
    // would lack its name.
    return {QStringLiteral("Run shows the output of a Python file. Select one to run it."), std::nullopt,
            hasSelectedFile ? std::optional<QString>(displayName + QStringLiteral(" is not a Python file.")) : std::nullopt};
}

QuelboRunSurface::QuelboRunSurface(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(std::move(models))
    , stack_(new QStackedLayout(this))
    , empty_(new QuelboEmptyStateSlot(this))
    , outputPage_(new QWidget(this))
    , outputLayout_(new QVBoxLayout(outputPage_))
    , output_(new QuelboRunOutputView(models_.run, ink(), outputPage_))
    , builtInk_(ink())
{
    refreshOn(models_.documents, &QuelboEditorTabsModel::selectedFileChanged);
    refreshOn(models_.run, &QuelboRunModel::changed);
    refreshOn(models_.helper, &QuelboHelperStatusModel::changed);
    setAccessibleName(QStringLiteral("Run"));
    outputLayout_->setContentsMargins(0, 0, 0, 0);
    outputLayout_->setSpacing(0);
    // The output goes in first and holds index 0 of the layout, so refreshRecoveryCard() can
    // insert at index 1 and land above both bars. Its stretch of 1 gives it the height that the
    // others leave.
    outputLayout_->addWidget(output_, 1);
    buildBars();
    stack_->addWidget(empty_);
    stack_->addWidget(outputPage_);
    applyColors();
    refreshNow();
}

QuelboRunSurface::~QuelboRunSurface() = default;

QuelboActionEmptyState *QuelboRunSurface::emptyStateView() const { return empty_->emptyState(); }

void QuelboRunSurface::buildBars()
{
    // Shared by both Stop buttons. The zero timer lets the click handler return before the run is
    // stopped, and having the surface as context drops the call if the surface is destroyed first.
    const auto stop = [this] {
        // Stop returns at once; the run's end arrives through the model.
        QTimer::singleShot(0, this, [this] { models_.execution.stopRun(); });
    };
    const QFont font = QuelboDockStyle::surfaceFont();

    auto *running = new QuelboDockBar(21, 11, 6, QuelboDockBar::Rule::top, outputPage_);
    runningBar_ = running;
    analyticsDetail = new QuelboRunningIndicator(ink().colour(QuelboColourRole::success), running);
    runningLabel_ = new QuelboElidedLabel(Qt::ElideRight, running);
    runningLabel_->setFont(font);
    runningStop_ = new QuelboDockButton(QStringLiteral("Stop"), QuelboIcon("stop.fill"), ink().colour(QuelboColourRole::stop), ink(),
                                        stop, running);
    runningStop_->setToolTip(QStringLiteral("Stop the running Python process"));
    running->row()->addWidget(analyticsDetail, 0, Qt::AlignVCenter);
    running->row()->addWidget(runningLabel_, 1);
    running->row()->addWidget(runningStop_, 0, Qt::AlignVCenter);
    outputLayout_->addWidget(running);

    auto *input = new QuelboDockBar(32, 11, 8, QuelboDockBar::Rule::top, outputPage_);
    inputBar_ = input;
    // A long prompt loses its middle, so its start and its end next to the field stay readable.
    // The Maximum policy below keeps the label from growing past its text, which leaves spare
    // width to the field.
    promptLabel_ = new QuelboElidedLabel(Qt::ElideMiddle, input);
    promptLabel_->setFont(font);
    promptLabel_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    inputField_ = new QuelboBoxField(input);
    inputField_->setPlaceholderText(QStringLiteral("Enter input"));
    inputField_->setMinimumWidth(QuelboStyle::textWidth(inputField_, 16));
    inputField_->setAccessibleName(QStringLiteral("Program input"));
    send_ = new QuelboDockButton(QStringLiteral("Send"), std::nullopt, ink().colour(QuelboColourRole::accent), ink(), [this] { submit(); }, input);
    inputStop_ = new QuelboDockButton(QStringLiteral("Stop"), QuelboIcon("stop.fill"), ink().colour(QuelboColourRole::stop), ink(),
                                      stop, input);
    inputStop_->setToolTip(QStringLiteral("Stop the running Python process"));
    input->row()->addWidget(promptLabel_);
    input->row()->addWidget(inputField_, 1);
    input->row()->addWidget(send_, 0, Qt::AlignVCenter);
    input->row()->addWidget(inputStop_, 0, Qt::AlignVCenter);
    outputLayout_->addWidget(input);

    // textEdited fires for the user's typing but not for setText(), so the text refresh() writes
    // into the field is not sent back to the model as a new edit.
    connect(inputField_, &QLineEdit::textEdited, this, [this](const QString &text) { models_.execution.setRunInput(text); });
    connect(inputField_, &QLineEdit::returnPressed, this, &QuelboRunSurface::submit);
    // Both bars start hidden; refresh() shows at most one of them.
    running->hide();
    input->hide();
}

void QuelboRunSurface::applyColors()
{
    builtInk_ = ink();
    const QColor rule = ink().colour(QuelboColourRole::hairline);
    // The casts hold because buildBars() stores nothing but a QuelboDockBar in either member.
    static_cast<QuelboDockBar *>(runningBar_)->setColours(rule);
    static_cast<QuelboDockBar *>(inputBar_)->setColours(rule);
    analyticsDetail->setColour(ink().colour(QuelboColourRole::success));
    runningLabel_->setColour(ink().colour(QuelboColourRole::muted));
    promptLabel_->setColour(ink().colour(QuelboColourRole::highlight));
    QuelboDockStyle::styleField(inputField_, ink(), QuelboDockStyle::surfaceFont());
    for (QuelboDockButton *button : {runningStop_, send_, inputStop_})
        button->setColors(ink());
    send_->setColour(ink().colour(QuelboColourRole::accent));
    output_->setColors(ink());
    empty_->setColors(ink());
    if (card_)
        card_->setColors(ink());
}

void QuelboRunSurface::submit()
{
    // The field's text is the answer, whatever the model last heard of it.
    if (models_.run.state().runInput != inputField_->text())
        models_.execution.setRunInput(inputField_->text());
    // The call carries no text, so the model has to hold the field's answer before it is made.
    models_.execution.submitRunInput();
}

void QuelboRunSurface::showEmptyState(const EmptyState &state)
{
    QList<QuelboActionEmptyState::Action> actions;
    // The list stays empty without a title. With one, the run starts from a zero timer, after the
    // button's click handler has returned.
    if (state.runTitle)
        actions.append(QuelboActionEmptyState::Action(*state.runTitle, QuelboKeymap::text(QuelboShortcutID::hintRunCurrentFile),
                                                      [this] {
                                                          QTimer::singleShot(0, this, [this] { models_.execution.runCurrentFile(); });
                                                      }));
    empty_->setContent(ink(), state.message, actions, state.footnote);
}

void QuelboRunSurface::refreshRecoveryCard()
{
    const auto &run = models_.run.state();
    // Stays empty while a program runs, which takes down a card left from the run before.
    std::optional<QuelboProjectNeed> need;
    if (!run.isRunning) {
        // The output is told apart by its buffer address and length, so a refresh never compares
        // millions of characters.
        const NeedKey key{run.output.constData(), run.output.size(), models_.helper.state().helperAvailable,
                          models_.helper.state().environmentStatus, models_.helper.state().installedPackages.size()};
        // The check reads the whole output; only a changed output or environment asks again.
        if (needKey_ != key) {
            // Stored before the check starts: when the result calls this method again, the key
            // matches and need_ is used instead of starting another search.
            needKey_ = key;
            checkOutputForNeed(run.output);
        }
        need = need_;
    }
    // Nothing to do if the same need is already on show. The second test also compares presence,
    // so a need without its card still gets one built.
    if (need == shownNeed_ && (bool(card_) == bool(need)))
        return;
    shownNeed_ = need;
    if (card_) {
        // Deletion waits for the event loop, so the card is hidden now to leave the sight at once.
        card_->hide();
        card_->deleteLater();
        card_ = nullptr;
    }
    if (need) {
        card_ = new QuelboRecoveryCard(models_.recovery.get(), ink(), *need, std::nullopt, {}, outputPage_);
        auto *holder = new QWidget(outputPage_);
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::small, QuelboSpacing::medium, QuelboSpacing::regular);
        holderLayout->addWidget(card_);
        outputLayout_->insertWidget(1, holder);
        // The layout makes the holder the card's parent, but only card_ is remembered; tying the
        // holder's end to the card's keeps empty holders with their margins from piling up.
        connect(card_, &QObject::destroyed, holder, &QObject::deleteLater);
    }
}

void QuelboRunSurface::checkOutputForNeed(const QString &output)
{
    // Lowering and searching up to the output cap's millions of characters
    // would hold the window, so the output (shared, not copied) is searched
    // on the pool; a result for an output or environment since replaced is
    // dropped, and the card waits until the current one is known.
    need_.reset();
    // Each check takes a new number. If check 5 starts while 4 is still searching, the result of 4
    // finds 5 here and is dropped, whichever finishes first.
    const quint64 generation = ++needGeneration_;
    const QuelboProjectNeedCheck check = models_.execution.projectNeedCheck();
    const auto action = QuelboProjectNeedAction::run();
    // The worker captures copies and not the surface, so it can outlast it. Only the continuation
    // touches members.
    QuelboFuture::then(QtConcurrent::run(QuelboApplicationThreadPool::current(), [check, output, action] { return check.needFromOutput(output, action); }),
                       this, [this, generation, check, action](const std::optional<QuelboProjectNeed> &found) {
                           if (generation != needGeneration_)
                               return;
                           need_ = check.projectNeedGivenOutput(action, found);
                           refreshRecoveryCard();
                       });
}

void QuelboRunSurface::refresh()
{
    if (!(builtInk_ == ink()))
        applyColors();
    const auto &run = models_.run.state();
    // A running program that has printed nothing yet counts as output, so its bar and Stop button
    // can be reached.
    const bool empty = run.output.isEmpty() && !run.isRunning;
    content_ = empty ? Content::empty : Content::output;
    if (empty) {
        showEmptyState(emptyState(models_.documents.isSelectedFilePython(), models_.documents.selectedFileURL().has_value(),
                                  models_.documents.selectedFileDisplayName()));
        stack_->setCurrentWidget(empty_);
    } else {
        stack_->setCurrentWidget(outputPage_);
    }
    refreshRecoveryCard();

    // A prompt counts only while the program runs, and its presence decides, not its text: an
    // empty prompt still brings up the input bar.
    const Bar bar = !run.isRunning ? Bar::none : run.runInputPrompt ? Bar::input : Bar::running;
    // Kept to tell a newly shown input bar from one that was already up, since refresh() also runs
    // for changes that have nothing to do with the prompt.
    const Bar previous = bar_;
    bar_ = bar;
    runningBar_->setVisible(bar == Bar::running);
    inputBar_->setVisible(bar == Bar::input);
    // The program the run started, whichever tab is selected since.
    const QString name = run.runName.isEmpty() ? models_.documents.selectedFileDisplayName() : run.runName;
    runningLabel_->setText(QStringLiteral("Running ") + name);
    runningBar_->setAccessibleName(QStringLiteral("Running ") + name);
    if (bar == Bar::input) {
        promptLabel_->setText(*run.runInputPrompt);
        // Writing an equal text would still move the cursor to the end, disturbing someone who is
        // editing in the middle of the answer.
        if (inputField_->text() != run.runInput)
            inputField_->setText(run.runInput);
        // Focus is taken only on the change to the input bar; doing so at each refresh would pull
        // the keyboard back from wherever the user has gone since.
        if (previous != Bar::input) {
            // A new prompt takes the keyboard at once.
            inputFocused_ = true;
            inputField_->setFocus(Qt::OtherFocusReason);
        }
    } else {
        inputFocused_ = false;
    }
}
