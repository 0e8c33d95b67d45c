#include "QuelboProjectRunSettingsView.h"

#include "QuelboProjectSettingsGroup.h"
#include "QuelboProjectSettingsPathField.h"
#include "QuelboProjectSettingsValueRow.h"
#include "QuelboProjectSettingsView.h"

#include "apps/quelbo/editor/common/QuelboMarkerColors.h"
#include "apps/quelbo/foundation/QuelboIcons.h"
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
// duplicates and deletes.
class ConfigurationRow : public QWidget {
public:
    ConfigurationRow(bool selected, std::function<void()> select, std::function<void(QMenu &)> fillMenu, QWidget *parent)
        : QWidget(parent)
        , selected_(selected)
        , select_(std::move(select))
        , fillMenu_(std::move(fillMenu))
    {
        setCursor(Qt::PointingHandCursor);
    }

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
            select_();
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        fillMenu_(menu);
        menu.exec(event->globalPos());
    }

private:
    bool selected_;
    std::function<void()> select_;
    std::function<void(QMenu &)> fillMenu_;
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
    environment_->setFont(QuelboChromePainting::font(11, QFont::Normal, true));
    environment_->setFixedHeight(96);
    environment_->setTabChangesFocus(true);
    environment_->setPlaceholderText(QStringLiteral("KEY=value"));
    group_->addRow(QStringLiteral("Run Environment"), environment_);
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
    formColumn->setContentsMargins(16, 14, 16, 14);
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
    headerRow->setContentsMargins(12, 0, 8, 0);
    headerRow->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Python"), header);
    title->setFont(QuelboChromePainting::font(12, QFont::DemiBold));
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
    rowsLayout_->setContentsMargins(0, 6, 0, 6);
    rowsLayout_->setSpacing(2);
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
    note->setFont(QuelboChromePainting::font(10));
    note->setWordWrap(true);
    note->setContentsMargins(12, 8, 12, 8);
    QPalette dim = note->palette();
    dim.setColor(QPalette::WindowText, quelboSettingsToneColor(QuelboSettingsTone::secondary, palette()));
    note->setPalette(dim);
    layout->addWidget(note);
    return column;
}

QWidget *QuelboProjectRunSettingsView::makeRow(const QString &id, const QString &name, const QString &detail, bool selected)
{
    const auto fillMenu = [this, id](QMenu &menu) {
        const QColor ink = palette().color(QPalette::WindowText);
        menu.addAction(icon(QStringLiteral("pencil"), this, ink), QStringLiteral("Rename"), this, [this, id] { rename(id); });
        menu.addAction(icon(QStringLiteral("doc.on.doc"), this, ink), QStringLiteral("Duplicate"), this,
                       [this, id] { dialog_.edit([&id](auto &s) { QuelboProjectSettingsRules::duplicate(s, id); }); });
        menu.addSeparator();
        menu.addAction(icon(QStringLiteral("trash"), this, QuelboMarkerColors::red), QStringLiteral("Delete"), this,
                       [this, id] { dialog_.edit([&id](auto &s) { QuelboProjectSettingsRules::remove(s, id); }); });
    };
    auto *row = new ConfigurationRow(
        selected, [this, id] { dialog_.edit([&id](auto &s) { QuelboProjectSettingsRules::select(s, id); }); }, fillMenu, rowsHost_);
    row->setObjectName(id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 5, 8, 5);
    layout->setSpacing(8);
    const QColor accent = selected ? palette().color(QPalette::Highlight) : quelboSettingsToneColor(QuelboSettingsTone::secondary, palette());
    auto *glyph = new QLabel(row);
    glyph->setPixmap(QuelboIcons::pixmap(QStringLiteral("chevron.left.forwardslash.chevron.right"), accent, 14, devicePixelRatioF()));
    layout->addWidget(glyph);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *nameLabel = new QLabel(name, row);
    nameLabel->setFont(QuelboChromePainting::font(12));
    auto *detailLabel = new QLabel(detail, row);
    detailLabel->setFont(QuelboChromePainting::font(10));
    QPalette dim = detailLabel->palette();
    dim.setColor(QPalette::WindowText, quelboSettingsToneColor(QuelboSettingsTone::secondary, palette()));
    detailLabel->setPalette(dim);
    for (QLabel *label : {nameLabel, detailLabel}) {
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setToolTip(label->text());
    }
    texts->addWidget(nameLabel);
    texts->addWidget(detailLabel);
    layout->addLayout(texts, 1);
    auto *more = new QToolButton(row);
    more->setAutoRaise(true);
    more->setFixedSize(24, 24);
    more->setIcon(icon(QStringLiteral("ellipsis"), this, palette().color(QPalette::WindowText)));
    more->setToolTip(QStringLiteral("Configuration actions"));
    more->setPopupMode(QToolButton::InstantPopup);
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto *menu = new QMenu(more);
    fillMenu(*menu);
    more->setMenu(menu);
    layout->addWidget(more);
    return row;
}

void QuelboProjectRunSettingsView::rebuildRows()
{
    const auto &s = dialog_.state();
    QStringList key{s.selectedRunConfigurationID};
    for (const auto &c : s.runConfigurations)
        key << c.id << c.name << c.scriptRelativePath.value_or(c.scriptPath.value_or(QString()));
    if (key.join(QChar(0)) == shownRowsKey_)
        return;
    shownRowsKey_ = key.join(QChar(0));
    // A row may be the sender of the click that got here: it goes later.
    for (QWidget *row : std::as_const(rows_)) {
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    int index = 0;
    for (const auto &c : s.runConfigurations) {
        const QString detail = c.scriptRelativePath.value_or(c.scriptPath.value_or(c.name));
        QWidget *row = makeRow(c.id, c.name, detail, c.id == s.selectedRunConfigurationID);
        rowsLayout_->insertWidget(index++, row);
        rows_ << row;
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
