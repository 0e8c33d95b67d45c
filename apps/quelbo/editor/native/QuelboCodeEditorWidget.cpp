/*
 * Builds the editor's widget tree and funnels each source of change into one coordinator update.
 * Signals from the model, the settings, the theme and the palette go through scheduleUpdate, which
 * folds a burst of them into a single updateEditor on a later turn of the event loop. That call
 * reads the current colours and hands them to the coordinator, which must already be attached to
 * the text view and gutter.
 */
#include "QuelboCodeEditorWidget.h"

#include "QuelboLineNumberRulerView.h"
#include "QuelboCodeEditorView.h"
#include "QuelboCodeEditorFindBar.h"

#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboDebugSessionModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorModels.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboBookmarksModel.h"
#include "apps/quelbo/workspace/model/QuelboRunModel.h"
#include "apps/quelbo/workspace/model/QuelboToolResultsModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

QuelboCodeEditorWidget::QuelboCodeEditorWidget(QuelboEditorModelsRef workspace, QWidget *parent,
                                               std::shared_ptr<QuelboLanguageService> languageService)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Quelbo.NativeTextEditor"));
    coordinator_ = std::make_unique<Coordinator>(workspace, std::move(languageService));
    textView_ = new QuelboCodeEditorView(this);
    textView_->setFrameShape(QFrame::NoFrame);
    textView_->document()->setDocumentMargin(8);
    ruler_ = new QuelboLineNumberRulerView(textView_, this);
    findBar_ = new QuelboCodeEditorFindBar(textView_, this);

    // The gutter keeps its own width; the text takes the rest.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(ruler_);
    row->addWidget(textView_, 1);
    // Constructed on this widget, so it becomes its layout; the row gets its parent when it is
    // added below.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(findBar_);
    column->addLayout(row, 1);

    setFocusProxy(textView_); // focusing the editor puts the keyboard in its text
    coordinator_->attach(textView_, ruler_);
    coordinator_->findBar = findBar_;
    // What was typed into the field while the document was arriving is
    // counted again in the document as it came.
    connect(coordinator_.get(), &Coordinator::documentLoaded, findBar_, [this] {
        if (findBar_->isVisible())
            findBar_->refreshCount();
    });
    connect(coordinator_.get(), &Coordinator::testRunRequested, this, &QuelboCodeEditorWidget::testRunRequested);
    // Without a workspace the editor still follows the settings, theme and palette.
    if (workspace) {
        // The document and its marks: breakpoints, the debugger's line,
        // problems and coverage.
        workspace->observeShown(this, [this] { scheduleUpdate(); });
    }
    connect(&QuelboEditorSettingsStore::shared(), &QuelboEditorSettingsStore::changed, this,
            &QuelboCodeEditorWidget::scheduleUpdate);
    connect(&QuelboThemeManager::shared(), &QuelboThemeManager::changed, this, &QuelboCodeEditorWidget::scheduleUpdate);
    // Called directly, so the first state is applied before the constructor returns instead of a
    // turn later.
    updateEditor();
}

// The body runs before members and child widgets are destroyed, so teardown still finds the text
// view, gutter and find bar alive.
QuelboCodeEditorWidget::~QuelboCodeEditorWidget() { coordinator_->teardown(); }

void QuelboCodeEditorWidget::scheduleUpdate()
{
    if (updateQueued_)
        return;
    updateQueued_ = true;
    // With this widget as context, a pending call is dropped if the widget is destroyed first.
    // Three changes in one turn start one timer: the first sets the flag, the other two return
    // early.
    QTimer::singleShot(0, this, [this] { updateEditor(); });
}

void QuelboCodeEditorWidget::updateEditor()
{
    // Cleared before the work, so a change raised during the update queues another pass instead of
    // being lost.
    updateQueued_ = false;
    const QuelboChromeColors ink = QuelboChromeColors::current(this);
    coordinator_->update(ink.isDark, QuelboThemeManager::shared().palette());
}

void QuelboCodeEditorWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        scheduleUpdate();
}
