#include "QuelboConsoleVariablesView.h"

#include "QuelboDockButton.h"
#include "QuelboDockStyle.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "apps/quelbo/workspace/run/QuelboConsoleController.h"

#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kGlobal = QStringLiteral("global");

QString rgba(const QColor &colour)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alphaF());
}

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

// One variable's row: a bottom rule, a double click that starts editing and
// a context menu with the same.
class VariableRow : public QWidget {
public:
    VariableRow(QColor rule, std::function<void()> edit, bool editable, QWidget *parent)
        : QWidget(parent)
        , rule_(rule)
        , edit_(std::move(edit))
        , editable_(editable)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), rule_);
    }
    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        if (editable_)
            edit_();
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (!editable_)
            return;
        QMenu menu(this);
        menu.addAction(QStringLiteral("Edit Value\u2026"), this, [this] { edit_(); });
        menu.exec(event->globalPos());
    }

private:
    QColor rule_;
    std::function<void()> edit_;
    bool editable_;
};
} // namespace

QList<QuelboConsoleVariablesView::VariableFilter> QuelboConsoleVariablesView::allFilters()
{
    return {VariableFilter::all, VariableFilter::locals, VariableFilter::globals, VariableFilter::values, VariableFilter::functions};
}

QString QuelboConsoleVariablesView::label(VariableFilter filter)
{
    switch (filter) {
    case VariableFilter::all: return QStringLiteral("All");
    case VariableFilter::locals: return QStringLiteral("Locals");
    case VariableFilter::globals: return QStringLiteral("Globals");
    case VariableFilter::values: return QStringLiteral("Values");
    case VariableFilter::functions: return QStringLiteral("Functions");
    }
    return {};
}

std::optional<QuelboConsoleVariablesView::VariableFilter> QuelboConsoleVariablesView::filterFromRaw(const QString &raw)
{
    for (VariableFilter filter : allFilters())
        if (label(filter) == raw)
            return filter;
    return std::nullopt;
}

bool QuelboConsoleVariablesView::isFunctionLike(const QuelboConsoleVariable &variable)
{
    return variable.category == QStringLiteral("function") || variable.type == QStringLiteral("function")
           || variable.type == QStringLiteral("builtin_function_or_method") || variable.type == QStringLiteral("method");
}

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
    const QString query = searchText.trimmed();
    QList<QuelboConsoleVariable> result;
    for (const QuelboConsoleVariable &variable : variables) {
        if (!admits(filter, variable))
            continue;
        if (!query.isEmpty()) {
            const auto has = [&](const QString &text) { return text.contains(query, Qt::CaseInsensitive); };
            if (!has(variable.name) && !has(variable.type) && !has(variable.value) && !has(variable.scope.value_or(kGlobal)))
                continue;
        }
        result.append(variable);
    }
    return result;
}

bool QuelboConsoleVariablesView::isEditable(const QuelboConsoleVariable &variable, bool executionRunning)
{
    return variable.scope != QStringLiteral("local") && !isFunctionLike(variable) && !variable.isClassOrModule()
           && !executionRunning;
}

QString QuelboConsoleVariablesView::emptyMessage(VariableFilter filter, const QString &searchText)
{
    if (!searchText.isEmpty())
        return QStringLiteral("No variables match this search.");
    return QStringLiteral("No ") + label(filter).toLower() + QStringLiteral(" to show.");
}

QuelboConsoleVariablesView::QuelboConsoleVariablesView(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(models)
{
    refreshOn(models_.terminals, &QuelboTerminalsModel::revisionChanged);
    setAccessibleName(QStringLiteral("Variables"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget(this);
    header_->setFixedHeight(30);
    auto *headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(QuelboSpacing::medium, 0, QuelboSpacing::medium, QuelboSpacing::hairline);
    headerRow->setSpacing(QuelboSpacing::small);
    auto *symbol = new QLabel(header_);
    symbol->setFixedSize(14, 14);
    symbol->setObjectName(QStringLiteral("symbol"));
    title_ = textLabel(QStringLiteral("Variables"), QuelboStyle::font(QuelboTextSize::body, QFont::DemiBold), ink().primaryText(), header_);
    refresh_ = new QuelboDockButton(QString(), QuelboIcon("arrow.clockwise"), ink().secondaryText(), ink(), [this] {
        models_.console.refreshConsoleVariables();
    }, header_);
    refresh_->setFixedSize(20, 20);
    headerRow->addWidget(symbol);
    headerRow->addWidget(title_);
    headerRow->addStretch(1);
    headerRow->addWidget(refresh_);
    column->addWidget(header_);

    // Everything below the header scrolls as one, so a low dock never squeezes its parts together.
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll_);
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    status_ = textLabel(QString(), QuelboStyle::font(QuelboTextSize::caption), ink().secondaryText(), content);
    status_->setWordWrap(true);
    status_->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::small, QuelboSpacing::medium, QuelboSpacing::small);
    inner->addWidget(status_);

    controls_ = new QWidget(content);
    auto *controls = new QVBoxLayout(controls_);
    controls->setContentsMargins(QuelboSpacing::regular, 0, QuelboSpacing::regular, QuelboSpacing::small);
    controls->setSpacing(QuelboSpacing::small);
    auto *segments = new QWidget(controls_);
    segments->setAccessibleName(QStringLiteral("Variable filter"));
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    filterButtons_ = new QButtonGroup(this);
    for (VariableFilter filter : allFilters()) {
        auto *button = new QPushButton(label(filter), segments);
        button->setCheckable(true);
        button->setChecked(filter == filter_);
        button->setFont(QuelboStyle::font(QuelboTextSize::footnote));
        button->setFixedHeight(20);
        button->setCursor(Qt::PointingHandCursor);
        filterButtons_->addButton(button, int(filter));
        segmentRow->addWidget(button, 1);
    }
    connect(filterButtons_, &QButtonGroup::idClicked, this, [this](int id) { setFilter(VariableFilter(id)); });
    controls->addWidget(segments);
    searchField_ = new QLineEdit(controls_);
    searchField_->setPlaceholderText(QStringLiteral("Search variables"));
    searchField_->setClearButtonEnabled(true);
    searchField_->setFixedHeight(25);
    searchField_->addAction(QIcon(QPixmap::fromImage(QuelboIcons::render(QuelboIcon("magnifyingglass"), ink().secondaryText(), 28))),
                            QLineEdit::LeadingPosition);
    connect(searchField_, &QLineEdit::textChanged, this, &QuelboConsoleVariablesView::setSearchText);
    controls->addWidget(searchField_);
    controls_->setFixedHeight(20 + 7 + 25 + 7);
    inner->addWidget(controls_);

    rows_ = new QWidget(content);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    inner->addWidget(rows_);
    message_ = textLabel(QString(), QuelboStyle::font(QuelboTextSize::caption), ink().secondaryText(), content);
    message_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    message_->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium);
    inner->addWidget(message_);
    inner->addStretch(1);
    scroll_->setWidget(content);
    column->addWidget(scroll_, 1);
    refreshNow();
}

void QuelboConsoleVariablesView::setFilter(VariableFilter filter)
{
    filter_ = filter;
    if (auto *button = filterButtons_->button(int(filter)))
        button->setChecked(true);
    refreshNow();
}

void QuelboConsoleVariablesView::setSearchText(const QString &text)
{
    search_ = text;
    if (searchField_->text() != text)
        searchField_->setText(text);
    refreshNow();
}

void QuelboConsoleVariablesView::beginEditing(const QuelboConsoleVariable &variable)
{
    if (!isEditable(variable, models_.terminals.state(QuelboResultsSurface::console).executionRunning))
        return;
    expression_ = variable.value;
    editingID_ = variable.id();
    refreshNow();
    // The editor exists now; it takes the keyboard on the next turn.
    QTimer::singleShot(0, this, [this] {
        if (editor_)
            editor_->setFocus(Qt::OtherFocusReason);
    });
}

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
    editingID_.reset();
    expression_.clear();
    refreshNow();
}

QString QuelboConsoleVariablesView::shownMessage() const { return message_->isVisible() || !message_->isHidden() ? message_->text() : QString(); }

bool QuelboConsoleVariablesView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        QTimer::singleShot(0, this, &QuelboConsoleVariablesView::endEditing);
        return true;
    }
    return QuelboWorkspaceViewBase::eventFilter(watched, event);
}

QWidget *QuelboConsoleVariablesView::makeRow(const QuelboConsoleVariable &variable, bool editable)
{
    auto *row = new VariableRow(ink().hairline(), [this, variable] { beginEditing(variable); }, editable, rows_);
    row->setAccessibleName(variable.name);
    auto *lines = new QVBoxLayout(row);
    lines->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::small, QuelboSpacing::medium, QuelboSpacing::regular);
    lines->setSpacing(QuelboSpacing::tight);
    auto *first = new QHBoxLayout;
    first->setSpacing(QuelboSpacing::small);
    // A long name or type is elided rather than pushing the row wider than the panel.
    auto *name = new QuelboElidedLabel(Qt::ElideMiddle, row);
    name->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Medium, true));
    name->setText(variable.name);
    name->setColour(ink().primaryText());
    auto *kind = new QuelboElidedLabel(Qt::ElideRight, row);
    kind->setFont(QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true));
    kind->setText(variable.scope.value_or(kGlobal) + QStringLiteral(" \u00b7 ") + variable.type);
    kind->setColour(ink().secondaryText());
    first->addWidget(name, 1);
    first->addSpacing(QuelboSpacing::narrow);
    first->addWidget(kind, 0);
    lines->addLayout(first);
    if (editingID_ == variable.id()) {
        editor_ = new QLineEdit(expression_, row);
        editor_->setPlaceholderText(QStringLiteral("Python expression"));
        editor_->setFont(QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true));
        editor_->installEventFilter(this);
        connect(editor_, &QLineEdit::textEdited, this, [this](const QString &text) { expression_ = text; });
        connect(editor_, &QLineEdit::returnPressed, this, [this, variable] { commitEditing(variable); });
        lines->addWidget(editor_);
        return row;
    }
    auto *second = new QHBoxLayout;
    second->setSpacing(QuelboSpacing::narrow);
    // At most three lines of the value, selectable for copying.
    QString value = variable.value;
    const QStringList valueLines = value.split(u'\n');
    if (valueLines.size() > 3)
        value = valueLines.mid(0, 3).join(u'\n') + QStringLiteral("\u2026");
    QLabel *shown = textLabel(value, QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true), ink().secondaryText(), row);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setMaximumHeight(shown->fontMetrics().lineSpacing() * 3 + 2);
    second->addWidget(shown, 1, Qt::AlignTop);
    if (editable) {
        auto *pencil = new QuelboDockButton(QString(), QuelboIcon("pencil"), ink().secondaryText(), ink(),
                                            [this, variable] { beginEditing(variable); }, row);
        pencil->setToolTip(QStringLiteral("Edit global value"));
        pencil->setFixedSize(18, 18);
        second->addWidget(pencil, 0, Qt::AlignTop);
    }
    lines->addLayout(second);
    return row;
}

void QuelboConsoleVariablesView::rebuildRows()
{
    const QuelboTerminalModeState &state = models_.terminals.state(QuelboResultsSurface::console);
    const QList<QuelboConsoleVariable> visible = visibleVariables(state.variables, filter_, search_);
    QStringList ids;
    QString key = QString::number(int(state.executionRunning)) + editingID_.value_or(QString()) + u'\x1f';
    for (const auto &variable : visible) {
        ids << variable.id();
        key += variable.id() + u'\x1e' + variable.type + u'\x1e' + variable.value + u'\x1f';
    }
    if (key == rowsKey_ && shownIDs_ == ids)
        return;
    rowsKey_ = key;
    shownIDs_ = ids;
    editor_ = nullptr;
    clearLayout(rowsLayout_);
    for (const auto &variable : visible)
        rowsLayout_->addWidget(makeRow(variable, isEditable(variable, state.executionRunning)));
}

void QuelboConsoleVariablesView::refresh()
{
    const QuelboTerminalModeState &state = models_.terminals.state(QuelboResultsSurface::console);
    status_->setText(state.variablesStatus);
    const bool running = state.executionRunning;
    refresh_->setEnabled(!running);
    refresh_->setToolTip(running ? QStringLiteral("Variables update automatically before interactive input")
                                 : QStringLiteral("Refresh variables"));
    auto *symbol = header_->findChild<QLabel *>(QStringLiteral("symbol"));
    symbol->setPixmap(QPixmap::fromImage(QuelboIcons::render(QuelboIcon("list.bullet.rectangle"), ink().palette.gold,
                                                               int(14 * devicePixelRatioF()))));
    symbol->pixmap().setDevicePixelRatio(devicePixelRatioF());
    const bool any = !state.variables.isEmpty();
    controls_->setVisible(any);
    const auto visible = visibleVariables(state.variables, filter_, search_);
    rows_->setVisible(any && !visible.isEmpty());
    message_->setVisible(any && visible.isEmpty());
    message_->setText(emptyMessage(filter_, search_));
    if (any && !visible.isEmpty())
        rebuildRows();
    else {
        shownIDs_.clear();
        rowsKey_.clear();
    }
    // Styles in the theme's tones.
    QuelboDockStyle::styleTextArea(scroll_, ink());
    scroll_->widget()->setAutoFillBackground(false);
    searchField_->setStyleSheet(QuelboStyle::sheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:6px;"
                                               "padding:0 space(small);}"))
                                    .arg(rgba(ink().palette.canvas), rgba(ink().primaryText()), rgba(ink().hairline())));
    for (QAbstractButton *button : filterButtons_->buttons())
        button->setStyleSheet(QuelboStyle::sheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:0;padding:0 space(narrow);}"
                                             "QPushButton:checked{background:%4;color:%5;}"))
                                  .arg(rgba(ink().palette.canvas), rgba(ink().secondaryText()), rgba(ink().hairline()),
                                       rgba(QuelboChromeColors::withOpacity(ink().palette.gold, 0.22)), rgba(ink().primaryText())));
    update();
}

void QuelboConsoleVariablesView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ink().palette.panel);
    painter.fillRect(QRect(0, header_->geometry().bottom(), width(), 1), ink().hairline());
}
