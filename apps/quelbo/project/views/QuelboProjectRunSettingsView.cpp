/*
 * Edits the run settings held by the dialog's edit state. Input handlers pass a change to
 * dialog_.edit, and refresh() copies dialog_.state() back into the list, the fields and the status
 * rows. The refreshing_ flag separates the two directions: while it is set, widget signals caused
 * by refresh() are not taken for user edits. Operations on the list take the same edit path
 * through QuelboProjectSettingsRules. The constructor builds the list column first, then the form,
 * and refresh() relies on both being complete.
 */
#include "QuelboProjectRunSettingsView.h"

#include "QuelboProjectSettingsGroup.h"
#include "QuelboProjectSettingsPathField.h"
#include "QuelboProjectSettingsValueRow.h"
#include "QuelboProjectSettingsView.h"
#include "QuelboRunConfigurationRowDelegate.h"

#include "apps/quelbo/editor/common/QuelboMarkerColors.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/project/QuelboRunConfigurationListModel.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/model/QuelboPaneSizing.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/chrome/QuelboVerticalScrollArea.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Colour and pixel ratio are fixed when the pixmap is made, so an icon does not follow a later
// palette change by itself.
QIcon icon(const QString &symbol, const QWidget *widget, const QColor &colour)
{
    return QIcon(QuelboIcons::pixmap(symbol, colour, 14, widget->devicePixelRatioF()));
}

// A plain frame draws its line in WindowText, so thinning that colour to 0.15 alpha gives a faint
// separator that still derives from the theme's text colour.
QFrame *rule(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette p = line->palette();
    p.setColor(QPalette::WindowText, QuelboMarkerColors::withAlpha(p.color(QPalette::WindowText), 0.15));
    line->setPalette(p);
    return line;
}

} // namespace

QuelboProjectRunSettingsView::QuelboProjectRunSettingsView(QuelboProjectSettingsView &dialog, QWidget *parent)
    : QWidget(parent)
    , dialog_(dialog)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Creates list_ and configurations_ as well as the header buttons, so those members are null
    // before this call.
    row->addWidget(makeColumn());
    row->addWidget(rule(Qt::Vertical, this));

    // Made without a parent; it gets one when formColumn adds it to formHost below. The fields and
    // status rows created in between are already its children.
    group_ = new QuelboProjectSettingsGroup(QStringLiteral("Run / Debug / Python Console Configuration"));
    // Wraps a setter for one state field into a slot that takes the new text. For the name field,
    // typing "Web" calls the setter with "Web" and so stores it in runConfigurationName. The
    // innermost lambda holds text by reference, so it relies on dialog_.edit running it before
    // returning.
    const auto edit = [this](auto apply) {
        return [this, apply](const QString &text) {
            if (!refreshing_)
                dialog_.edit([&](QuelboProjectSettingsEditState &s) { apply(s, text); });
        };
    };
    name_ = group_->addTextField(QStringLiteral("Configuration Name"), QStringLiteral("Python"));
    connect(name_, &QLineEdit::textEdited, this, edit([](auto &s, const QString &t) { s.runConfigurationName = t; }));
    auto *usedBy = new QuelboProjectSettingsValueRow(group_);
    usedBy->setStatus({QStringLiteral("Run, Debug and Python Console"), QuelboSettingsTone::primary,
                       QStringLiteral("The selected configuration supplies the script, working directory, arguments and environment to all "
                                      "three execution modes.")});
    group_->addRow(QStringLiteral("Used by"), usedBy);

    auto *form = new QWidget(group_);
    auto *formRow = new QHBoxLayout(form);
    formRow->setContentsMargins(0, 0, 0, 0);
    formRow->setSpacing(QuelboSpacing::wide);
    runsScript_ = new QRadioButton(QStringLiteral("Script"), form);
    runsModule_ = new QRadioButton(QStringLiteral("Module (python -m)"), form);
    auto *forms = new QButtonGroup(form);
    forms->addButton(runsScript_);
    forms->addButton(runsModule_);
    formRow->addWidget(runsScript_);
    formRow->addWidget(runsModule_);
    formRow->addStretch(1);
    group_->addRow(QStringLiteral("Runs"), form);
    // One connection covers both choices because the group is exclusive: pressing Script unchecks
    // Module, which emits toggled(false) and stores runsModule = false. Connecting runsScript_ too
    // would make two edits out of one click.
    connect(runsModule_, &QRadioButton::toggled, this, [this](bool module) {
        if (!refreshing_)
            dialog_.edit([module](QuelboProjectSettingsEditState &s) { s.runsModule = module; });
    });

    module_ = group_->addTextField(QStringLiteral("Module"), QStringLiteral("flask"));
    connect(module_, &QLineEdit::textEdited, this, edit([](auto &s, const QString &t) { s.runModuleName = t; }));
    moduleStatus_ = new QuelboProjectSettingsValueRow(group_);
    group_->addRow(QStringLiteral("Module status"), moduleStatus_);

    script_ = new QuelboProjectSettingsPathField(QStringLiteral("Choose a Python script"), [this] { dialog_.chooseScript(); }, group_,
                                                 QString::fromUtf8("Choose\u2026"));
    group_->addRow(QStringLiteral("Script"), script_);
    connect(script_, &QuelboProjectSettingsPathField::textEdited, this, edit([](auto &s, const QString &t) { s.runScriptPath = t; }));
    scriptStatus_ = new QuelboProjectSettingsValueRow(group_);
    group_->addRow(QStringLiteral("Script status"), scriptStatus_);

    // The member pointer tells chooseDirectory which state field the picked folder is for; the
    // terminal folder below uses the same call with its own field.
    workingDirectory_ = new QuelboProjectSettingsPathField(
        QString(), [this] { dialog_.chooseDirectory(QStringLiteral("Run Working Directory"), &QuelboProjectSettingsEditState::runWorkingDirectoryPath); },
        group_);
    group_->addRow(QStringLiteral("Run Working Directory"), workingDirectory_);
    connect(workingDirectory_, &QuelboProjectSettingsPathField::textEdited, this,
            edit([](auto &s, const QString &t) { s.runWorkingDirectoryPath = t; }));
    workingDirectoryStatus_ = new QuelboProjectSettingsValueRow(group_);
    group_->addRow(QStringLiteral("Run directory status"), workingDirectoryStatus_);

    arguments_ = group_->addTextField(QStringLiteral("Run Arguments"), QStringLiteral("--flag value"));
    connect(arguments_, &QLineEdit::textEdited, this, edit([](auto &s, const QString &t) { s.runArgumentsText = t; }));
    argumentsStatus_ = new QuelboProjectSettingsValueRow(group_);
    group_->addRow(QStringLiteral("Arguments status"), argumentsStatus_);

    environment_ = new QPlainTextEdit(group_);
    environment_->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::Normal, true));
    // Room for five text lines plus a small margin above and below; longer text scrolls inside the
    // field.
    environment_->setFixedHeight(QuelboStyle::textHeight(environment_, 5) + 2 * QuelboSpacing::small);
    // Tab leaves the field as in the single-line ones, so a tab character cannot be typed here.
    environment_->setTabChangesFocus(true);
    environment_->setPlaceholderText(QStringLiteral("KEY=value"));
    group_->addRow(QStringLiteral("Run Environment"), environment_, Qt::AlignTop);
    // Unlike QLineEdit::textEdited, textChanged also fires when code sets the text, so the
    // refreshing_ check is what stops refresh() from writing back. The signal carries no text,
    // hence the read from the widget.
    connect(environment_, &QPlainTextEdit::textChanged, this, [this] {
        if (!refreshing_)
            dialog_.edit([this](QuelboProjectSettingsEditState &s) { s.runEnvironmentText = environment_->toPlainText(); });
    });
    environmentStatus_ = new QuelboProjectSettingsValueRow(group_);
    group_->addRow(QStringLiteral("Environment status"), environmentStatus_);

    terminal_ = new QuelboProjectSettingsPathField(
        QString(),
        [this] { dialog_.chooseDirectory(QStringLiteral("Terminal Working Directory"), &QuelboProjectSettingsEditState::terminalWorkingDirectoryPath); },
        group_);
    group_->addRow(QStringLiteral("Terminal Working Directory"), terminal_);
    connect(terminal_, &QuelboProjectSettingsPathField::textEdited, this,
            edit([](auto &s, const QString &t) { s.terminalWorkingDirectoryPath = t; }));
    terminalStatus_ = new QuelboProjectSettingsValueRow(group_);
    group_->addRow(QStringLiteral("Terminal directory status"), terminalStatus_);

    auto *formHost = new QWidget;
    auto *formColumn = new QVBoxLayout(formHost);
    formColumn->setContentsMargins(QuelboSpacing::broad, QuelboSpacing::wider, QuelboSpacing::broad, QuelboSpacing::wider);
    formColumn->addWidget(group_);
    formColumn->addStretch(1);
    // The form scrolls up and down beside the list, never sideways: the
    // sheet's least width is the list's and the form's together.
    auto *scroll = new QuelboVerticalScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(formHost);
    row->addWidget(scroll, 1);
}

QWidget *QuelboProjectRunSettingsView::makeColumn()
{
    auto *column = new QWidget(this);
    column->setFixedWidth(QuelboExtent::regular);
    column->setAutoFillBackground(true);
    QPalette tint = column->palette();
    const QColor base = tint.color(QPalette::Base);
    const QColor window = tint.color(QPalette::Window);
    // Mixes 65 % of the window colour with 35 % of the base colour, channel by channel. A window
    // channel of 0.9 and a base channel of 1.0 give 0.585 + 0.35 = 0.935, a shade between the two.
    tint.setColor(QPalette::Window, QColor::fromRgbF(window.redF() * 0.65f + base.redF() * 0.35f, window.greenF() * 0.65f + base.greenF() * 0.35f,
                                                     window.blueF() * 0.65f + base.blueF() * 0.35f));
    column->setPalette(tint);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(column);
    header->setFixedHeight(QuelboControlSize::sectionHeader);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::regular, 0);
    headerRow->setSpacing(QuelboSpacing::tight);
    auto *title = new QLabel(QStringLiteral("Python"), header);
    title->setFont(QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold));
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    const QColor ink = palette().color(QPalette::WindowText);
    // Adds each button to the header as it is made, so the order of the three calls below is the
    // order on screen.
    const auto iconButton = [&](const char *symbol, const char *tip) {
        auto *button = new QToolButton(header);
        button->setAutoRaise(true);
        button->setIcon(icon(QString::fromUtf8(symbol), this, ink));
        button->setToolTip(QString::fromUtf8(tip));
        headerRow->addWidget(button);
        return button;
    };
    add_ = iconButton("plus", "Add configuration");
    duplicate_ = iconButton("doc.on.doc", "Duplicate selected configuration");
    remove_ = iconButton("minus", "Remove selected configuration");
    connect(add_, &QToolButton::clicked, this, [this] { dialog_.edit([](auto &s) { QuelboProjectSettingsRules::add(s); }); });
    // The selected ID is read inside the edit, from the state being edited, so the button acts on
    // the selection at that moment and not on one captured when the button was built.
    connect(duplicate_, &QToolButton::clicked, this, [this] {
        dialog_.edit([](auto &s) { QuelboProjectSettingsRules::duplicate(s, s.selectedRunConfigurationID); });
    });
    connect(remove_, &QToolButton::clicked, this, [this] {
        dialog_.edit([](auto &s) { QuelboProjectSettingsRules::remove(s, s.selectedRunConfigurationID); });
    });
    layout->addWidget(header);
    layout->addWidget(rule(Qt::Horizontal, column));

    configurations_ = new QuelboRunConfigurationListModel(this);
    list_ = new QuelboThemedListView(column);
    list_->setObjectName(QStringLiteral("runConfigurations"));
    list_->setAccessibleName(QStringLiteral("Run configurations"));
    list_->setModel(configurations_);
    list_->setItemDelegate(new QuelboRunConfigurationRowDelegate(list_));
    list_->setVerticalPadding(QuelboSpacing::small);
    list_->setSpacing(QuelboSpacing::hairline);
    // Without tracking, the view gets mouse moves only while a button is held, and hover feedback
    // needs them at other times too.
    list_->setMouseTracking(true);
    // An unfilled viewport lets the column's tint show through behind the rows.
    list_->viewport()->setAutoFillBackground(false);
    // Tells the list whether a point lies on a row's action area. The row is found again from the
    // position, so the index argument is unused. The menu handler below asks the same actionsRect,
    // which keeps the pressed area and the menu's place in agreement.
    list_->isRowControl = [this](const QModelIndex &, const QPoint &position) {
        return QuelboRunConfigurationRowDelegate::actionsRect(list_->visualRect(list_->indexAt(position))).contains(position);
    };
    // The keyboard's row is the one being edited: arrows and type-ahead move
    // the form along with them.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        // refresh() can move the current row itself, and without the flag that would start another
        // edit in the middle of the refresh. The current index is invalid when no row is current,
        // and keyAt then has no row to look up.
        if (!refreshing_ && current.isValid())
            select(configurations_->keyAt(current.row()));
    });
    // The activated row may already be the current one, in which case currentChanged stays silent;
    // select() ignores an ID that is already selected.
    connect(list_, &QuelboThemedListView::rowActivated, this, [this](const QModelIndex &index) {
        select(configurations_->keyAt(index.row()));
    });
    connect(list_, &QuelboThemedListView::rowControlClicked, this, [this](const QModelIndex &index) {
        const QRect button = QuelboRunConfigurationRowDelegate::actionsRect(list_->visualRect(index));
        // The rectangle is in viewport coordinates, so it is mapped through the viewport and not
        // the list; the menu then hangs from the button's lower left corner.
        popUpMenu(configurations_->keyAt(index.row()), list_->viewport()->mapToGlobal(button.bottomLeft()));
    });
    connect(list_, &QuelboThemedListView::rowContextMenuRequested, this, [this](const QModelIndex &index, const QPoint &where) {
        popUpMenu(configurations_->keyAt(index.row()), where);
    });
    // Three rows in sight at the least, with the list's padding and spacing.
    list_->setMinimumHeight(QuelboPaneSizing::listMinimumHeight(QuelboRunConfigurationRowDelegate::rowHeight + 2 * QuelboSpacing::hairline,
                                                                2 * QuelboSpacing::small));
    layout->addWidget(list_, 1);
    layout->addWidget(rule(Qt::Horizontal, column));

    auto *note = new QLabel(QStringLiteral("The selected configuration is active after Save."), column);
    note->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    note->setWordWrap(true);
    note->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::regular, QuelboSpacing::wide, QuelboSpacing::regular);
    QPalette dim = note->palette();
    dim.setColor(QPalette::WindowText, quelboSettingsToneColor(QuelboSettingsTone::secondary, palette()));
    note->setPalette(dim);
    layout->addWidget(note);
    return column;
}

void QuelboProjectRunSettingsView::select(const QString &id)
{
    // Skips the edit when the ID is already selected. One click can reach this both as a current
    // row change and as an activation, and the second call then has nothing to do once the first
    // has changed the state.
    if (dialog_.state().selectedRunConfigurationID != id)
        dialog_.edit([&id](auto &state) { QuelboProjectSettingsRules::select(state, id); });
}

// The menu is its own window and acts once it has closed, after the event
// that opened it is over: a list change can come from it.
void QuelboProjectRunSettingsView::popUpMenu(const QString &id, const QPoint &where)
{
    auto *menu = new QMenu(this);
    // popup() does not wait, so the menu has to outlive this method; closing it frees it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor ink = palette().color(QPalette::WindowText);
    // The view can be destroyed between the choice and the delayed action, so the action holds a
    // guarded pointer and does nothing once that is null.
    const QPointer<QuelboProjectRunSettingsView> self(this);
    const auto add = [&](const char *symbol, const char *title, const QColor &colour, std::function<void(QuelboProjectRunSettingsView &)> act) {
        menu->addAction(icon(QString::fromUtf8(symbol), this, colour), QString::fromUtf8(title), menu, [self, act] {
            // The timer's context is qApp and not the menu, which may be deleted on closing before
            // the timer fires; a context that is destroyed would cancel the action.
            QTimer::singleShot(0, qApp, [self, act] {
                if (self)
                    act(*self);
            });
        });
    };
    // Each action copies the ID, since the caller's string may be gone by the time it runs. It
    // acts on the row the menu was opened for, even if another configuration is selected.
    add("pencil", "Rename", ink, [id](QuelboProjectRunSettingsView &view) { view.rename(id); });
    add("doc.on.doc", "Duplicate", ink, [id](QuelboProjectRunSettingsView &view) {
        view.dialog_.edit([&id](auto &state) { QuelboProjectSettingsRules::duplicate(state, id); });
    });
    menu->addSeparator();
    add("trash", "Delete", QuelboMarkerColors::red, [id](QuelboProjectRunSettingsView &view) {
        view.dialog_.edit([&id](auto &state) { QuelboProjectSettingsRules::remove(state, id); });
    });
    menu->popup(where);
}

void QuelboProjectRunSettingsView::refresh()
{
    // Stays set for the whole body, because setting text, checks and the current row emits
    // signals. An early return before the reset at the end would leave the input handlers deaf.
    refreshing_ = true;
    const auto &s = dialog_.state();
    configurations_->setConfigurations(s.runConfigurations, s.selectedRunConfigurationID);
    // Needs the model filled first, as the row is looked up there. An ID not in the list gives no
    // row and leaves the current one alone; a row that is already current is not set again.
    if (const auto row = configurations_->rowOf(s.selectedRunConfigurationID); row && list_->currentRow() != *row)
        list_->setCurrentRow(*row);
    // Shown in both empty folder fields: the project folder's path, or a fixed text when there is
    // no project.
    const QString placeholder = s.projectRoot.value_or(QuelboProjectSettingsView::noProjectFolderText());
    // Setting the text moves the cursor to the end, so a field that already agrees is left alone.
    // Typing "b" inside "ac" puts "abc" in both field and state, and the cursor stays after the
    // "b".
    if (name_->text() != s.runConfigurationName)
        name_->setText(s.runConfigurationName);
    script_->setText(s.runScriptPath);
    runsScript_->setChecked(!s.runsModule);
    runsModule_->setChecked(s.runsModule);
    if (module_->text() != s.runModuleName)
        module_->setText(s.runModuleName);
    // Shows either the script pair or the module pair. The choice itself only changes runsModule,
    // so the hidden field's text stays in the state and is there again on switching back.
    group_->setRowVisible(script_, !s.runsModule);
    group_->setRowVisible(scriptStatus_, !s.runsModule);
    group_->setRowVisible(module_, s.runsModule);
    group_->setRowVisible(moduleStatus_, s.runsModule);
    workingDirectory_->setText(s.runWorkingDirectoryPath);
    workingDirectory_->setPlaceholder(placeholder);
    if (arguments_->text() != s.runArgumentsText)
        arguments_->setText(s.runArgumentsText);
    // setPlainText also clears the undo history, so doing it after each keystroke would make undo
    // useless here.
    if (environment_->toPlainText() != s.runEnvironmentText)
        environment_->setPlainText(s.runEnvironmentText);
    terminal_->setText(s.terminalWorkingDirectoryPath);
    terminal_->setPlaceholder(placeholder);

    // Statuses are worked out from the state and not from the widgets, for hidden rows too, so a
    // row that becomes visible is already up to date.
    scriptStatus_->setStatus(QuelboRunSettingsStatus::script(s.runScriptPath, s.projectRoot));
    moduleStatus_->setStatus(QuelboRunSettingsStatus::module(s.runModuleName, s.runArgumentsText));
    workingDirectoryStatus_->setStatus(QuelboRunSettingsStatus::directory(
        s.runWorkingDirectoryPath, s.projectRoot, QStringLiteral("Uses project folder"),
        QStringLiteral("When empty, the run configuration uses the project folder.")));
    argumentsStatus_->setStatus(QuelboRunSettingsStatus::arguments(s.runArgumentsText));
    environmentStatus_->setStatus(QuelboRunSettingsStatus::environment(s.runEnvironmentText));
    terminalStatus_->setStatus(QuelboRunSettingsStatus::directory(
        s.terminalWorkingDirectoryPath, s.projectRoot, QStringLiteral("Uses project folder"),
        QStringLiteral("When empty, the integrated terminal starts in the project folder.")));
    // From here on, signals from the fields and the list count as user input again.
    refreshing_ = false;
}

void QuelboProjectRunSettingsView::rename(const QString &id)
{
    // Goes to dialog_.edit directly and not through select(), so an edit takes place even if this
    // configuration is already selected.
    dialog_.edit([&id](auto &s) { QuelboProjectSettingsRules::select(s, id); });
    // After the selection and its fields are in place.
    QTimer::singleShot(0, name_, [this] {
        name_->setFocus(Qt::OtherFocusReason);
        name_->selectAll();
    });
}

