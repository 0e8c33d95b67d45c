#include "QuelboProjectRunSettingsView.h"

#include "QuelboProjectSettingsGroup.h"
#include "QuelboProjectSettingsPathField.h"
#include "QuelboProjectSettingsValueRow.h"
#include "QuelboProjectSettingsView.h"

#include "apps/quelbo/editor/common/QuelboMarkerColors.h"
#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QIcon icon(const QString &symbol, const QWidget *widget, const QColor &colour)
{
    return QIcon(QuelboIcons::pixmap(symbol, colour, 14, widget->devicePixelRatioF()));
}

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

// A configuration in the list: the whole row selects it; its menu renames,
// duplicates and deletes. Rows are kept and refilled, never deleted while the
// list changes: a list change can come from the row's own menu.
class ConfigurationRow : public QWidget {
public:
    enum class Action { select, rename, duplicate, remove };
    using Handler = std::function<void(Action, const QString &id)>;

    ConfigurationRow(Handler handler, QWidget *parent)
        : QWidget(parent)
        , handler_(std::move(handler))
        , glyph_(new QLabel(this))
        , name_(new QLabel(this))
        , detail_(new QLabel(this))
        , more_(new QToolButton(this))
    {
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::narrow, QuelboSpacing::regular, QuelboSpacing::narrow);
        layout->setSpacing(QuelboSpacing::regular);
        layout->addWidget(glyph_);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(QuelboSpacing::hairline);
        name_->setFont(QuelboStyle::font(QuelboTextSize::callout));
        detail_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
        for (QLabel *label : {name_, detail_}) {
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            texts->addWidget(label);
        }
        layout->addLayout(texts, 1);
        more_->setAutoRaise(true);
        more_->setFixedSize(24, 24);
        more_->setToolTip(QStringLiteral("Configuration actions"));
        layout->addWidget(more_);
        connect(more_, &QToolButton::clicked, this, [this] { popUpMenu(more_->mapToGlobal(QPoint(0, more_->height()))); });
    }

    void setContent(const QString &id, const QString &name, const QString &detail, bool selected)
    {
        id_ = id;
        selected_ = selected;
        setObjectName(id);
        name_->setText(name);
        name_->setToolTip(name);
        detail_->setText(detail);
        detail_->setToolTip(detail);
        const QColor secondary = quelboSettingsToneColor(QuelboSettingsTone::secondary, palette());
        glyph_->setPixmap(QuelboIcons::pixmap(QStringLiteral("chevron.left.forwardslash.chevron.right"),
                                              selected ? palette().color(QPalette::Highlight) : secondary, 14, devicePixelRatioF()));
        QPalette dim = detail_->palette();
        dim.setColor(QPalette::WindowText, secondary);
        detail_->setPalette(dim);
        more_->setIcon(icon(QStringLiteral("ellipsis"), this, palette().color(QPalette::WindowText)));
        update();
    }

    QString id() const { return id_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!selected_)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QuelboChromePainting::fillRounded(painter, QRectF(rect()).adjusted(4, 1, -4, -1), 6,
                                          QuelboMarkerColors::withAlpha(palette().color(QPalette::Highlight), 0.18));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            handler_(Action::select, id_);
    }
    void contextMenuEvent(QContextMenuEvent *event) override { popUpMenu(event->globalPos()); }

private:
    // The menu is its own window and acts once it has closed, after the
    // event that opened it is over.
    void popUpMenu(const QPoint &where)
    {
        auto *menu = new QMenu;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QColor ink = palette().color(QPalette::WindowText);
        const QString id = id_;
        const Handler handler = handler_;
        const auto add = [&](const char *symbol, const char *title, Action action, const QColor &colour) {
            menu->addAction(icon(QString::fromUtf8(symbol), this, colour), QString::fromUtf8(title), menu, [handler, action, id] {
                QTimer::singleShot(0, qApp, [handler, action, id] { handler(action, id); });
            });
        };
        add("pencil", "Rename", Action::rename, ink);
        add("doc.on.doc", "Duplicate", Action::duplicate, ink);
        menu->addSeparator();
        add("trash", "Delete", Action::remove, QuelboStyle::colour(QuelboColourRole::error));
        menu->popup(where);
    }

    Handler handler_;
    QLabel *glyph_;
    QLabel *name_;
    QLabel *detail_;
    QToolButton *more_;
    QString id_;
    bool selected_ = false;
};

} // namespace

QuelboProjectRunSettingsView::QuelboProjectRunSettingsView(QuelboProjectSettingsView &dialog, QWidget *parent)
    : QWidget(parent)
    , dialog_(dialog)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(makeColumn());
    row->addWidget(rule(Qt::Vertical, this));

    group_ = new QuelboProjectSettingsGroup(QStringLiteral("Run / Debug / Python Console Configuration"));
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

    script_ = new QuelboProjectSettingsPathField(QStringLiteral("Choose a Python script"), [this] { dialog_.chooseScript(); }, group_,
                                                 QString::fromUtf8("Choose\u2026"));
    group_->addRow(QStringLiteral("Script"), script_);
    connect(script_, &QuelboProjectSettingsPathField::textEdited, this, edit([](auto &s, const QString &t) { s.runScriptPath = t; }));
    scriptStatus_ = new QuelboProjectSettingsValueRow(group_);
    group_->addRow(QStringLiteral("Script status"), scriptStatus_);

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
    environment_->setFixedHeight(96);
    environment_->setTabChangesFocus(true);
    environment_->setPlaceholderText(QStringLiteral("KEY=value"));
    group_->addRow(QStringLiteral("Run Environment"), environment_, Qt::AlignTop);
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
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(formHost);
    row->addWidget(scroll, 1);
}

QWidget *QuelboProjectRunSettingsView::makeColumn()
{
    auto *column = new QWidget(this);
    column->setFixedWidth(220);
    column->setAutoFillBackground(true);
    QPalette tint = column->palette();
    const QColor base = tint.color(QPalette::Base);
    const QColor window = tint.color(QPalette::Window);
    tint.setColor(QPalette::Window, QColor::fromRgbF(window.redF() * 0.65f + base.redF() * 0.35f, window.greenF() * 0.65f + base.greenF() * 0.35f,
                                                     window.blueF() * 0.65f + base.blueF() * 0.35f));
    column->setPalette(tint);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(column);
    header->setFixedHeight(38);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::regular, 0);
    headerRow->setSpacing(QuelboSpacing::tight);
    auto *title = new QLabel(QStringLiteral("Python"), header);
    title->setFont(QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold));
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    const QColor ink = palette().color(QPalette::WindowText);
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
    connect(duplicate_, &QToolButton::clicked, this, [this] {
        dialog_.edit([](auto &s) { QuelboProjectSettingsRules::duplicate(s, s.selectedRunConfigurationID); });
    });
    connect(remove_, &QToolButton::clicked, this, [this] {
        dialog_.edit([](auto &s) { QuelboProjectSettingsRules::remove(s, s.selectedRunConfigurationID); });
    });
    layout->addWidget(header);
    layout->addWidget(rule(Qt::Horizontal, column));

    rowsHost_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsHost_);
    rowsLayout_->setContentsMargins(0, QuelboSpacing::small, 0, QuelboSpacing::small);
    rowsLayout_->setSpacing(QuelboSpacing::tight);
    rowsLayout_->addStretch(1);
    auto *scroll = new QScrollArea(column);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rowsHost_);
    scroll->viewport()->setAutoFillBackground(false);
    rowsHost_->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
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

void QuelboProjectRunSettingsView::rebuildRows()
{
    const auto &s = dialog_.state();
    // The handler outlives nothing it reaches: the view owns the rows, and a
    // menu's action arrives through the application after the menu closed.
    const QPointer<QuelboProjectRunSettingsView> self(this);
    while (rows_.size() < s.runConfigurations.size()) {
        auto *row = new ConfigurationRow(
            [self](ConfigurationRow::Action action, const QString &id) {
                if (!self)
                    return;
                switch (action) {
                case ConfigurationRow::Action::select:
                    self->dialog_.edit([&id](auto &state) { QuelboProjectSettingsRules::select(state, id); });
                    break;
                case ConfigurationRow::Action::rename:
                    self->rename(id);
                    break;
                case ConfigurationRow::Action::duplicate:
                    self->dialog_.edit([&id](auto &state) { QuelboProjectSettingsRules::duplicate(state, id); });
                    break;
                case ConfigurationRow::Action::remove:
                    self->dialog_.edit([&id](auto &state) { QuelboProjectSettingsRules::remove(state, id); });
                    break;
                }
            },
            rowsHost_);
        rowsLayout_->insertWidget(int(rows_.size()), row);
        rows_ << row;
    }
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        auto *row = static_cast<ConfigurationRow *>(rows_[i]);
        const bool used = i < s.runConfigurations.size();
        row->setVisible(used);
        if (!used)
            continue;
        const auto &c = s.runConfigurations[i];
        row->setContent(c.id, c.name, c.scriptRelativePath.value_or(c.scriptPath.value_or(c.name)), c.id == s.selectedRunConfigurationID);
    }
}

void QuelboProjectRunSettingsView::refresh()
{
    refreshing_ = true;
    const auto &s = dialog_.state();
    rebuildRows();
    const QString placeholder = s.projectRoot.value_or(QuelboProjectSettingsView::noProjectFolderText());
    if (name_->text() != s.runConfigurationName)
        name_->setText(s.runConfigurationName);
    script_->setText(s.runScriptPath);
    workingDirectory_->setText(s.runWorkingDirectoryPath);
    workingDirectory_->setPlaceholder(placeholder);
    if (arguments_->text() != s.runArgumentsText)
        arguments_->setText(s.runArgumentsText);
    if (environment_->toPlainText() != s.runEnvironmentText)
        environment_->setPlainText(s.runEnvironmentText);
    terminal_->setText(s.terminalWorkingDirectoryPath);
    terminal_->setPlaceholder(placeholder);

    scriptStatus_->setStatus(QuelboRunSettingsStatus::script(s.runScriptPath, s.projectRoot));
    workingDirectoryStatus_->setStatus(QuelboRunSettingsStatus::directory(
        s.runWorkingDirectoryPath, s.projectRoot, QStringLiteral("Uses project folder"),
        QStringLiteral("When empty, the run configuration uses the project folder.")));
    argumentsStatus_->setStatus(QuelboRunSettingsStatus::arguments(s.runArgumentsText));
    environmentStatus_->setStatus(QuelboRunSettingsStatus::environment(s.runEnvironmentText));
    terminalStatus_->setStatus(QuelboRunSettingsStatus::directory(
        s.terminalWorkingDirectoryPath, s.projectRoot, QStringLiteral("Uses project folder"),
        QStringLiteral("When empty, the integrated terminal starts in the project folder.")));
    refreshing_ = false;
}

void QuelboProjectRunSettingsView::rename(const QString &id)
{
    dialog_.edit([&id](auto &s) { QuelboProjectSettingsRules::select(s, id); });
    // After the selection and its fields are in place.
    QTimer::singleShot(0, name_, [this] {
        name_->setFocus(Qt::OtherFocusReason);
        name_->selectAll();
    });
}

QList<QWidget *> QuelboProjectRunSettingsView::configurationRows() const
{
    return rows_.mid(0, dialog_.state().runConfigurations.size());
}
