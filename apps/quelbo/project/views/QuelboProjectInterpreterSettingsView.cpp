/*
 * Builds the form rows for choosing an interpreter and fills them from the dialog's state. The
 * mode and path are not kept here: a click or an edit goes through dialog_.edit() into the state,
 * and refresh() copies the state and the presentation's texts back into the widgets. The
 * constructor creates and connects the widgets but gives the rows no values, so refresh() has to
 * follow it.
 */
#include "QuelboProjectInterpreterSettingsView.h"

#include "QuelboProjectSettingsGroup.h"
#include "QuelboProjectSettingsPathField.h"
#include "QuelboProjectSettingsValueRow.h"
#include "QuelboProjectSettingsView.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/project/QuelboProjectOverviewAction.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The switcher's order: the project's .venv first.
const QuelboInterpreterMode modeOrder[] = {QuelboInterpreterMode::helperVirtualEnvironment, QuelboInterpreterMode::embedded,
                                           QuelboInterpreterMode::custom};

QPushButton *smallButton(const QString &title, const QString &symbol, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setIcon(QIcon(QuelboIcons::pixmap(symbol, parent->palette().color(QPalette::ButtonText), 13, parent->devicePixelRatioF())));
    button->setToolTip(tip);
    // Push buttons inside a QDialog are auto-default, so Return pressed in another field could
    // otherwise click one of them.
    button->setAutoDefault(false);
    return button;
}

} // namespace

QuelboProjectInterpreterSettingsView::QuelboProjectInterpreterSettingsView(QuelboProjectSettingsView &dialog, QWidget *parent)
    : QWidget(parent)
    , dialog_(dialog)
    , group_(new QuelboProjectSettingsGroup(QStringLiteral("Interpreter"), this))
    , modes_(new QButtonGroup(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(group_);
    column->addStretch(1);

    auto *modeRow = new QWidget(group_);
    auto *modeLayout = new QHBoxLayout(modeRow);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->setSpacing(QuelboSpacing::broad);
    // These titles follow modeOrder, and the index doubles as the button's id. A new mode needs an
    // entry in both arrays and a higher loop bound here and in refresh().
    const QString titles[] = {QStringLiteral("Project .venv"), QStringLiteral("Embedded"), QStringLiteral("Custom")};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(titles[i], modeRow);
        modes_->addButton(button, i);
        modeLayout->addWidget(button);
    }
    modeLayout->addStretch(1);
    group_->addRow(QStringLiteral("Mode"), modeRow);
    // idClicked is emitted for the user's clicks and not for setChecked(), so refresh() does not
    // write back into the state. A click on Custom gives id 2, and modeOrder[2] is the custom
    // mode.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) {
        dialog_.edit([id](QuelboProjectSettingsEditState &s) { s.interpreterMode = modeOrder[id]; });
    });

    // This pointer and the ones assigned below have no value until the constructor body sets them,
    // so refresh() must not run before it ends.
    customPath_ = new QuelboProjectSettingsPathField(QStringLiteral("/usr/local/bin/python3"), [this] { dialog_.chooseCustomInterpreter(); }, group_);
    group_->addRow(QStringLiteral("Custom Path"), customPath_);
    connect(customPath_, &QuelboProjectSettingsPathField::textEdited, this, [this](const QString &text) {
        // The text is captured by reference, which relies on edit() running the function before it
        // returns.
        dialog_.edit([&text](QuelboProjectSettingsEditState &s) { s.customInterpreterPath = text; });
    });

    status_ = new QuelboProjectSettingsValueRow(group_);
    python_ = new QuelboProjectSettingsValueRow(group_);
    executable_ = new QuelboProjectSettingsValueRow(group_);
    versionCheck_ = new QuelboProjectSettingsValueRow(group_);
    venv_ = new QuelboProjectSettingsValueRow(group_);
    venvPath_ = new QuelboProjectSettingsValueRow(group_);
    group_->addRow(QStringLiteral("Status"), status_);
    group_->addRow(QStringLiteral("Python"), python_);
    group_->addRow(QStringLiteral("Executable"), executable_);
    group_->addRow(QStringLiteral("Version check"), versionCheck_);
    group_->addRow(QStringLiteral(".venv"), venv_);
    group_->addRow(QStringLiteral(".venv path"), venvPath_);

    helperRow_ = new QWidget(group_);
    auto *helperLayout = new QHBoxLayout(helperRow_);
    helperLayout->setContentsMargins(0, 0, 0, 0);
    helperLayout->setSpacing(QuelboSpacing::regular);
    // Title, symbol and tooltip are taken from the shared action, so wording changed there shows
    // up here as well.
    const auto getHelper = QuelboProjectOverviewAction::make(QuelboProjectOverviewAction::Kind::getHelper);
    getHelper_ = smallButton(getHelper.label().title, getHelper.label().symbol, getHelper.help(), helperRow_);
    refresh_ = smallButton(QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh Helper connection status"),
                           helperRow_);
    helperLayout->addWidget(getHelper_);
    helperLayout->addWidget(refresh_);
    helperLayout->addStretch(1);
    group_->addRow(QStringLiteral("Helper"), helperRow_);
    connect(getHelper_, &QPushButton::clicked, this, [this] { dialog_.openHelperDownload(); });
    connect(refresh_, &QPushButton::clicked, this, [this] { dialog_.refreshHelperStatus(); });
}

QRadioButton *QuelboProjectInterpreterSettingsView::modeButton(int index) const
{
    // An index outside 0 to 2 has no button; button() then returns null and the cast passes it on.
    return qobject_cast<QRadioButton *>(modes_->button(index));
}

void QuelboProjectInterpreterSettingsView::refresh()
{
    const auto &s = dialog_.state();
    // One presentation serves all the rows below, so their texts are worked out from the same set
    // of facts.
    const auto p = dialog_.interpreterPresentation();
    // The group is exclusive by default, so checking the matching button clears the one checked
    // before.
    for (int i = 0; i < 3; ++i)
        if (modeOrder[i] == s.interpreterMode)
            modes_->button(i)->setChecked(true);
    customPath_->setText(s.customInterpreterPath);
    // Clicking another mode changes only interpreterMode in the state, so a path typed earlier
    // remains and can be edited again on return to custom mode.
    customPath_->setFieldEnabled(s.interpreterMode == QuelboInterpreterMode::custom);
    status_->setStatus(p.customInterpreterStatus());
    python_->setStatus(p.pythonVersionStatus());
    executable_->setStatus({p.selectedInterpreterPath(), QuelboSettingsTone::primary, p.selectedInterpreterPath()}, s.projectRoot, true);
    versionCheck_->setStatus(p.pythonRequirementStatus());
    venv_->setStatus(p.virtualEnvironmentStatus());
    // Needed before the dereference below, because true means the path is present. When it is
    // false, the row keeps its old text and is hidden.
    const bool showsPath = p.showsVirtualEnvironmentPath();
    if (showsPath)
        venvPath_->setStatus({*s.displayedVirtualEnvironmentPath, QuelboSettingsTone::primary, *s.displayedVirtualEnvironmentPath},
                             s.projectRoot, true);
    group_->setRowVisible(venvPath_, showsPath);
    group_->setRowVisible(helperRow_, p.showsHelperControls());
    // The download is offered only while the Helper is unavailable and the dialog can open it. In
    // embedded mode the whole row is hidden, whatever is set here.
    getHelper_->setVisible(!s.displayedHelperAvailable && dialog_.canOpenHelperDownload());
    refresh_->setText(s.isRefreshingHelperStatus ? QStringLiteral("Refreshing") : QStringLiteral("Refresh"));
    // Disabled while a refresh is under way, so a second click cannot start another.
    refresh_->setEnabled(!s.isRefreshingHelperStatus);
}
