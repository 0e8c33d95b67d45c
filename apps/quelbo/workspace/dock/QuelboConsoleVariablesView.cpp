/*
 * Shows the variables the Python console last reported as a searchable list and lets a global take
 * a new value. A model revision, a filter change or a search leads to refresh(), which works out
 * the visible rows from the terminals model and passes them to the list model. Editing state is
 * kept here and not in the rows: editingID_ names the variable, expression_ holds the typed text,
 * and edited_ and editor_ point at the open editor, so an edit can outlast an update of the rows.
 * A submitted expression goes to the console controller.
 */
#include "QuelboConsoleVariablesView.h"

#include "apps/quelbo/workspace/chrome/QuelboFlowLayout.h"
#include "apps/quelbo/workspace/chrome/model/QuelboPaneSizing.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"

#include "QuelboConsoleVariableDelegate.h"
#include "QuelboDockButton.h"
#include "QuelboDockStyle.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboBoxField.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboFilledButton.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboConsoleVariablesListModel.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "apps/quelbo/workspace/run/QuelboConsoleController.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Stands in for a missing scope when searching, in line with admits(), which counts anything not
// marked "local" as global.
const QString kGlobal = QStringLiteral("global");

// Plain text is forced because labels show reported strings: a status containing "<module>" must
// appear as written and not be parsed as markup.
QLabel *textLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setFont(font);
    result->setTextFormat(Qt::PlainText);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, colour);
    result->setPalette(palette);
    return result;
}

} // namespace

// The order here is the order of the filter buttons. A new enumerator has to be added to this list
// too, or it gets no button and filterFromRaw() cannot find it.
QList<QuelboConsoleVariablesView::VariableFilter> QuelboConsoleVariablesView::allFilters()
{
    return {VariableFilter::all, VariableFilter::locals, VariableFilter::globals, VariableFilter::values, VariableFilter::functions};
}

// The label doubles as the raw form that filterFromRaw() compares against, so rewording one also
// changes which strings are accepted there.
QString QuelboConsoleVariablesView::label(VariableFilter filter)
{
    switch (filter) {
    case VariableFilter::all: return QStringLiteral("All");
    case VariableFilter::locals: return QStringLiteral("Locals");
    case VariableFilter::globals: return QStringLiteral("Globals");
    case VariableFilter::values: return QStringLiteral("Values");
    case VariableFilter::functions: return QStringLiteral("Functions");
    }
    // Reached only by a number outside the enumeration, which a cast from int can produce.
    return {};
}

// The match is exact and case sensitive: "Globals" gives globals, while "globals" gives nullopt.
std::optional<QuelboConsoleVariablesView::VariableFilter> QuelboConsoleVariablesView::filterFromRaw(const QString &raw)
{
    for (VariableFilter filter : allFilters())
        if (label(filter) == raw)
            return filter;
    return std::nullopt;
}

// Either the category or one of three Python type names is enough, so a builtin such as len counts
// through its type even when its category says something else.
bool QuelboConsoleVariablesView::isFunctionLike(const QuelboConsoleVariable &variable)
{
    return variable.category == QStringLiteral("function") || variable.type == QStringLiteral("function")
           || variable.type == QStringLiteral("builtin_function_or_method") || variable.type == QStringLiteral("method");
}

// A variable without a scope counts as global. Classes and modules pass globals but not values,
// and a local one that is not function-like passes only all. A local int passes all, locals and
// values.
bool QuelboConsoleVariablesView::admits(VariableFilter filter, const QuelboConsoleVariable &variable)
{
    const bool local = variable.scope == QStringLiteral("local");
    switch (filter) {
    case VariableFilter::all: return true;
    case VariableFilter::locals: return local && !isFunctionLike(variable) && !variable.isClassOrModule();
    case VariableFilter::globals: return !local && !isFunctionLike(variable);
    case VariableFilter::values: return !isFunctionLike(variable) && !variable.isClassOrModule();
    case VariableFilter::functions: return isFunctionLike(variable);
    }
    return false;
}

QList<QuelboConsoleVariable> QuelboConsoleVariablesView::visibleVariables(const QList<QuelboConsoleVariable> &variables,
                                                                        VariableFilter filter, const QString &searchText)
{
    // Trimming makes a search of blanks the same as no search.
    const QString query = searchText.trimmed();
    QList<QuelboConsoleVariable> result;
    for (const QuelboConsoleVariable &variable : variables) {
        if (!admits(filter, variable))
            continue;
        if (!query.isEmpty()) {
            // One matching field is enough: "INT" finds a variable of type int and also one named
            // print_count. Searching for "glob" finds variables reported without a scope.
            const auto has = [&](const QString &text) { return text.contains(query, Qt::CaseInsensitive); };
            if (!has(variable.name) && !has(variable.type) && !has(variable.value) && !has(variable.scope.value_or(kGlobal)))
                continue;
        }
        result.append(variable);
    }
    return result;
}

// A missing scope differs from "local" and a missing editable flag counts as true, so a plain
// variable reported with neither can be edited. Nothing can be edited while the console is
// executing.
bool QuelboConsoleVariablesView::isEditable(const QuelboConsoleVariable &variable, bool executionRunning)
{
    return variable.scope != QStringLiteral("local") && !isFunctionLike(variable) && !variable.isClassOrModule()
           && variable.editable.value_or(true) && !executionRunning;
}

QString QuelboConsoleVariablesView::notEditableReason(const QuelboConsoleVariable &variable)
{
    // Both values go into a single arg() call, so a "%2" inside the name would not be replaced by
    // the type.
    return QStringLiteral("%1 holds a %2. Only numbers, text, booleans, None and short lists, tuples and dicts of them "
                          "can be set here; assign it in the console instead.")
        .arg(variable.name, variable.type);
}

// With locals chosen and no search this gives "No locals to show." The all filter admits every
// variable, so without a search its wording never reaches the screen.
QString QuelboConsoleVariablesView::emptyMessage(VariableFilter filter, const QString &searchText)
{
    if (!searchText.isEmpty())
        return QStringLiteral("No variables match this search.");
    return QStringLiteral("No ") + label(filter).toLower() + QStringLiteral(" to show.");
}

QString QuelboConsoleVariablesView::shownCountStatus(const QString &status, qsizetype shown, qsizetype total)
{
    // The count is put in front only when the status itself starts with the total. With 4 of 12
    // shown, "12 variables in job.py" becomes "4 of 12 variables in job.py", while a status that
    // opens with other words is returned unchanged. The space in the prefix keeps a total of 1
    // from matching "12 variables".
    if (total == 0 || shown == total || !status.startsWith(QString::number(total) + u' '))
        return status;
    return QString::number(shown) + QStringLiteral(" of ") + status;
}

QuelboConsoleVariablesView::QuelboConsoleVariablesView(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(models)
{
    refreshOn(models_.terminals, &QuelboTerminalsModel::revisionChanged);
    setAccessibleName(QStringLiteral("Variables"));
    // In a short dock the panel scrolls as a whole, so its list keeps a few whole rows.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    outer->addWidget(new QuelboThemedScrollView(Qt::Vertical, content, this));

    header_ = new QWidget(this);
    header_->setFixedHeight(QuelboControlSize::listHeader);
    auto *headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(QuelboSpacing::medium, 0, QuelboSpacing::medium, QuelboSpacing::hairline);
    headerRow->setSpacing(QuelboSpacing::small);
    auto *symbol = new QLabel(header_);
    symbol->setFixedSize(QuelboControlSize::bodyGlyph, QuelboControlSize::bodyGlyph);
    // refresh() finds this label by its object name to redraw the icon in the current theme, so
    // the two strings must agree.
    symbol->setObjectName(QStringLiteral("symbol"));
    title_ = textLabel(QStringLiteral("Variables"), QuelboStyle::font(QuelboTextSize::body, QFont::DemiBold), ink().colour(QuelboColourRole::text), header_);
    refresh_ = new QuelboDockButton(QString(), QuelboIcon("arrow.clockwise"), ink().colour(QuelboColourRole::muted), ink(), [this] {
        models_.console.refreshConsoleVariables();
    }, header_);
    refresh_->setFixedSize(QuelboControlSize::rowButton, QuelboControlSize::rowButton);
    headerRow->addWidget(symbol);
    headerRow->addWidget(title_);
    headerRow->addStretch(1);
    headerRow->addWidget(refresh_);
    column->addWidget(header_);

    status_ = textLabel(QString(), QuelboStyle::font(QuelboTextSize::caption), ink().colour(QuelboColourRole::muted), this);
    status_->setWordWrap(true);
    status_->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::small, QuelboSpacing::medium, QuelboSpacing::small);
    column->addWidget(status_);

    controls_ = new QWidget(this);
    auto *controls = new QVBoxLayout(controls_);
    controls->setContentsMargins(QuelboSpacing::regular, 0, QuelboSpacing::regular, QuelboSpacing::small);
    controls->setSpacing(QuelboSpacing::small);
    auto *segments = new QWidget(controls_);
    segments->setAccessibleName(QStringLiteral("Variable filter"));
    // A narrow panel wraps the filters onto a second row, each whole.
    auto *segmentRow = new QuelboFlowLayout(Qt::AlignLeft, segments);
    segmentRow->setSpacing(QuelboSpacing::tight);
    filterButtons_ = new QButtonGroup(this);
    for (VariableFilter filter : allFilters()) {
        auto *button = new QuelboFilledButton(label(filter), segments);
        button->setPadding({QuelboSpacing::narrow, 0, QuelboSpacing::narrow, 0});
        button->setCheckable(true);
        button->setChecked(filter == filter_);
        button->setFont(QuelboStyle::font(QuelboTextSize::footnote));
        button->setFixedHeight(QuelboControlSize::rowButton);
        button->setCursor(Qt::PointingHandCursor);
        // The button id is the enumerator's number, which lets the idClicked handler cast it
        // straight back to a filter.
        filterButtons_->addButton(button, int(filter));
        segmentRow->addWidget(button);
    }
    connect(filterButtons_, &QButtonGroup::idClicked, this, [this](int id) { setFilter(VariableFilter(id)); });
    controls->addWidget(segments);
    searchField_ = new QuelboBoxField(controls_);
    searchField_->setPadding(QuelboSpacing::small);
    searchField_->setPlaceholderText(QStringLiteral("Search variables"));
    searchField_->setClearButtonEnabled(true);
    searchField_->setFixedHeight(QuelboControlSize::footer);
    searchField_->addAction(QIcon(QPixmap::fromImage(QuelboIcons::render(QuelboIcon("magnifyingglass"), ink().colour(QuelboColourRole::muted), 28))),
                            QLineEdit::LeadingPosition);
    connect(searchField_, &QLineEdit::textChanged, this, &QuelboConsoleVariablesView::setSearchText);
    controls->addWidget(searchField_);
    column->addWidget(controls_);

    // The variables scroll on their own; a search or a new report changes
    // only the rows concerned, so the list keeps its place.
    body_ = new QStackedWidget(this);
    rows_ = new QuelboConsoleVariablesListModel(this);
    list_ = new QuelboThemedListView(body_);
    list_->setAccessibleName(QStringLiteral("Console variables"));
    delegate_ = new QuelboConsoleVariableDelegate(list_);
    // Must be set before an editor opens. The field is filled from expression_ and not from the
    // model, so an editor that is rebuilt shows what was typed so far. textEdited reports only the
    // user's changes, so the setText() here does not come back through the handler.
    delegate_->editorMade = [this](QLineEdit *editor) {
        editor_ = editor;
        editor->setText(expression_);
        connect(editor, &QLineEdit::textEdited, this, [this](const QString &text) { expression_ = text; });
    };
    // The variable is looked up by the persistent index at the moment of Return, so it is the
    // row's present data. The lookup gives a copy, which stays valid while commitEditing() closes
    // the editor.
    delegate_->submitted = [this] {
        if (const auto variable = variableAt(edited_))
            commitEditing(*variable);
    };
    // Return in the editor sets the value (a blank one is ignored), Escape
    // leaves it; the editor stays open when it only loses the keyboard.
    connect(delegate_, &QAbstractItemDelegate::closeEditor, this, [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
        // Escape arrives with this hint. Closing waits for the next turn of the event loop, so the
        // editor is not taken away while its own key event is still being handled.
        if (hint == QAbstractItemDelegate::RevertModelCache)
            QTimer::singleShot(0, this, &QuelboConsoleVariablesView::endEditing);
    });
    list_->setItemDelegate(delegate_);
    list_->setModel(rows_);
    list_->setMinimumHeight(QuelboPaneSizing::listMinimumHeight(QuelboConsoleVariableDelegate::oneLineRowHeight()));
    // Only a row marked editable has a live pencil; elsewhere the same spot acts as part of the
    // row. The rectangle comes from the delegate, so the hit area follows what is drawn.
    list_->isRowControl = [this](const QModelIndex &index, const QPoint &at) {
        return index.data(QuelboConsoleVariablesListModel::EditableRole).toBool()
               && QuelboConsoleVariableDelegate::pencilRect(list_->visualRect(index)).contains(at);
    };
    connect(list_, &QuelboThemedListView::rowControlClicked, this, [this](const QModelIndex &index) {
        if (const auto variable = variableAt(index))
            beginEditing(*variable);
    });
    // Return, Space or a double click edits a global; a click only chooses the row.
    connect(list_, &QuelboThemedListView::rowActivated, this, [this](const QModelIndex &index, const std::optional<QPoint> &at) {
        if (const auto variable = variableAt(index); variable && !at)
            beginEditing(*variable);
    });
    connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (const auto variable = variableAt(index))
            beginEditing(*variable);
    });
    connect(list_, &QuelboThemedListView::rowContextMenuRequested, this, &QuelboConsoleVariablesView::showRowMenu);
    body_->addWidget(list_);
    message_ = textLabel(QString(), QuelboStyle::font(QuelboTextSize::caption), ink().colour(QuelboColourRole::muted), body_);
    message_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    message_->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium);
    body_->addWidget(message_);
    column->addWidget(body_, 1);
    // Has to stay last, since a refresh uses the widgets, list model and delegate created above.
    refreshNow();
}

// Serves both clicks and calls from code. setChecked() does not emit idClicked, so marking the
// button does not call back into this method.
void QuelboConsoleVariablesView::setFilter(VariableFilter filter)
{
    filter_ = filter;
    if (auto *button = filterButtons_->button(int(filter)))
        button->setChecked(true);
    refreshNow();
}

void QuelboConsoleVariablesView::setSearchText(const QString &text)
{
    // Stored before the field is touched, because setText() emits textChanged and calls this
    // method again. The comparison ends that loop: the nested call finds the field already holding
    // the text.
    search_ = text;
    if (searchField_->text() != text)
        searchField_->setText(text);
    refreshNow();
}

// Takes any variable and checks it again, since the console may have started running since the row
// was drawn. While it runs, the request is dropped without a message, as it is for functions,
// classes and modules.
void QuelboConsoleVariablesView::beginEditing(const QuelboConsoleVariable &variable)
{
    const bool running = models_.terminals.state(QuelboResultsSurface::console).executionRunning;
    if (!isEditable(variable, running)) {
        // A value whose text would not read back as it: say so on its row.
        if (!running && !variable.editable.value_or(true) && !isFunctionLike(variable) && !variable.isClassOrModule()) {
            refusedEdit_ = QuelboTerminalModeState::EditFailure{variable.id(), notEditableReason(variable)};
            refreshNow();
        }
        return;
    }
    refusedEdit_.reset();
    // An editor open on another row is closed first, because openEditor() does nothing while
    // edited_ is valid. The expression and the id must then be set before opening: the new editor
    // copies the one, and the row is found by the other.
    closeEditor();
    expression_ = variable.value;
    editingID_ = variable.id();
    openEditor();
}

// A blank expression leaves the editor open and sends nothing. The trimmed copy is needed because
// endEditing() clears expression_.
void QuelboConsoleVariablesView::commitEditing(const QuelboConsoleVariable &variable)
{
    const QString trimmed = expression_.trimmed();
    if (trimmed.isEmpty())
        return;
    models_.console.setConsoleVariable(variable, trimmed);
    endEditing();
}

void QuelboConsoleVariablesView::endEditing()
{
    // Read before closeEditor(), which forgets the editor. Focus moves to the list only if the
    // editor had it, so an edit that ends by itself does not pull the keyboard from another
    // widget.
    const bool hadFocus = editor_ && editor_->hasFocus();
    closeEditor();
    editingID_.reset();
    expression_.clear();
    if (hadFocus)
        list_->setFocus(Qt::OtherFocusReason);
}

// Can be called on each refresh: it does nothing when no edit is in progress, when the variable
// has no row, or when its editor is already open.
void QuelboConsoleVariablesView::openEditor()
{
    const auto row = editingID_ ? rows_->rowOf(*editingID_) : std::nullopt;
    if (!row || edited_.isValid())
        return;
    edited_ = rows_->index(*row);
    list_->setCurrentRow(*row);
    // The delegate makes the editor during this call and editorMade stores it in editor_, which is
    // why the focus is set only further down.
    list_->openPersistentEditor(edited_);
    // The row's height can differ while it is edited, so the list is told to measure it again
    // before it scrolls there.
    Q_EMIT delegate_->sizeHintChanged(edited_);
    list_->scrollTo(edited_);
    if (editor_)
        editor_->setFocus(Qt::OtherFocusReason);
}

void QuelboConsoleVariablesView::closeEditor()
{
    if (edited_.isValid()) {
        const QModelIndex index = edited_;
        // Cleared before the view is asked to close, so a nested call finds nothing left to close.
        // The plain copy of the index is still needed for the two calls below.
        edited_ = QPersistentModelIndex();
        list_->closePersistentEditor(index);
        Q_EMIT delegate_->sizeHintChanged(index);
    }
    editor_ = nullptr;
}

// Gives nullopt for an invalid index, one from another model or one past the last row, so callers
// can pass edited_ without checking that an editor is open.
std::optional<QuelboConsoleVariable> QuelboConsoleVariablesView::variableAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != rows_ || index.row() >= rows_->rowCount())
        return std::nullopt;
    return rows_->rowAt(index.row());
}

void QuelboConsoleVariablesView::showRowMenu(const QModelIndex &index, const QPoint &globalPosition)
{
    const auto variable = variableAt(index);
    if (!variable)
        return;
    QMenu menu(this);
    // The actions hold copies because the menu runs its own event loop, during which a new report
    // can replace the rows. beginEditing() checks again whether the variable may be edited.
    if (index.data(QuelboConsoleVariablesListModel::EditableRole).toBool())
        menu.addAction(QStringLiteral("Edit Value\u2026"), this, [this, variable = *variable] { beginEditing(variable); });
    menu.addAction(QStringLiteral("Copy Value"), this, [value = variable->value] { QGuiApplication::clipboard()->setText(value); });
    menu.exec(globalPosition);
}

QStringList QuelboConsoleVariablesView::shownRowIDs() const
{
    // isVisibleTo() ignores whether the panel itself is on screen, so the answer is the same for a
    // panel not yet shown. With no variables reported the controls are hidden and the list is
    // empty.
    if (body_->currentWidget() != list_ || !controls_->isVisibleTo(this))
        return {};
    QStringList ids;
    for (int row = 0; row < rows_->rowCount(); ++row)
        ids << rows_->keyAt(row);
    return ids;
}

QString QuelboConsoleVariablesView::shownMessage() const { return message_->isVisible() || !message_->isHidden() ? message_->text() : QString(); }

void QuelboConsoleVariablesView::showRows(const QList<QuelboConsoleVariable> &visible, bool executionRunning)
{
    // The flag is captured by value and decides which rows are editable. When execution starts no
    // row qualifies, so an edit in progress ends below, as it does when a filter or search hides
    // its row.
    rows_->setVariables(visible, [executionRunning](const QuelboConsoleVariable &variable) { return isEditable(variable, executionRunning); });
    // A variable that went, or can no longer be set, ends its editing.
    if (editingID_) {
        const auto row = rows_->rowOf(*editingID_);
        if (!row || !rows_->index(*row).data(QuelboConsoleVariablesListModel::EditableRole).toBool())
            endEditing();
        else
            openEditor();
    }
}

// Runs on each model revision and may run in the middle of an edit, so it updates the existing
// widgets and does not rebuild them.
void QuelboConsoleVariablesView::refresh()
{
    const QuelboTerminalModeState &state = models_.terminals.state(QuelboResultsSurface::console);
    const bool running = state.executionRunning;
    refresh_->setEnabled(!running);
    refresh_->setToolTip(running ? QStringLiteral("Variables update automatically before interactive input")
                                 : QStringLiteral("Refresh variables"));
    auto *symbol = header_->findChild<QLabel *>(QStringLiteral("symbol"));
    symbol->setPixmap(QPixmap::fromImage(QuelboIcons::render(QuelboIcon("list.bullet.rectangle"), ink().colour(QuelboColourRole::highlight),
                                                               int(14 * devicePixelRatioF()))));
    symbol->pixmap().setDevicePixelRatio(devicePixelRatioF());
    const bool any = !state.variables.isEmpty();
    controls_->setVisible(any);
    const auto visible = any ? visibleVariables(state.variables, filter_, search_) : QList<QuelboConsoleVariable>();
    status_->setText(shownCountStatus(state.variablesStatus, visible.size(), state.variables.size()));
    showRows(visible, running);
    // A failure reported by the console takes precedence over a refusal noted by beginEditing();
    // the list model shows one at a time.
    const auto &failure = state.editFailure ? state.editFailure : refusedEdit_;
    rows_->setEditFailure(failure ? std::optional(failure->variableID) : std::nullopt, failure ? failure->message : QString());
    message_->setText(emptyMessage(filter_, search_));
    body_->setCurrentWidget(!visible.isEmpty() ? static_cast<QWidget *>(list_) : message_);
    // Comes after setCurrentWidget(), which shows the page it selects. With no variables at all
    // the message page is current but hidden, leaving the status line to speak.
    message_->setVisible(any && visible.isEmpty());
    // Styles in the theme's tones.
    QuelboDockStyle::styleTextArea(list_, ink());
    delegate_->setInk(ink());
    // setInk() only stores the colours, so the rows need an explicit repaint to pick them up.
    list_->viewport()->update();
    searchField_->setLook({ink().colour(QuelboColourRole::canvas), ink().colour(QuelboColourRole::hairline), QuelboLine::hairline, QuelboRadius::row});
    QuelboChromePainting::setTextColour(searchField_, ink().colour(QuelboColourRole::text));
    const QColor rule = ink().colour(QuelboColourRole::hairline);
    for (QAbstractButton *button : filterButtons_->buttons()) {
        // The cast holds because the constructor puts nothing but QuelboFilledButton objects in
        // this group.
        auto *filter = static_cast<QuelboFilledButton *>(button);
        filter->setLook(QuelboButtonState::normal, {{ink().colour(QuelboColourRole::canvas), rule, QuelboLine::hairline, 0}, ink().colour(QuelboColourRole::muted)});
        filter->setLook(QuelboButtonState::checked, {{ink().colour(QuelboColourRole::selection), rule, QuelboLine::hairline, 0}, ink().colour(QuelboColourRole::text)});
    }
    update();
}

void QuelboConsoleVariablesView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ink().colour(QuelboColourRole::panel));
    painter.fillRect(QRect(0, header_->geometry().bottom(), width(), 1), ink().colour(QuelboColourRole::hairline));
}
