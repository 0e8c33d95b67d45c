/*
 * Builds the editor section of the project settings once and fills it from the dialog's state on
 * each refresh. Input goes the other way: the checkbox and the install button call the dialog, and
 * the widgets are not the source of any setting. refresh builds a presentation from the state,
 * copies its rows into the widgets and hides those with nothing to show. The constructor does not
 * call refresh, so the status rows stay unfilled until someone does.
 */
#include "QuelboProjectEditorSettingsView.h"

#include "QuelboProjectEditorSettingsPresentation.h"
#include "QuelboProjectSettingsGroup.h"
#include "QuelboProjectSettingsValueRow.h"
#include "QuelboProjectSettingsView.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The tone is resolved from the parent's palette, because the label's own text colour may already
// have been replaced by an earlier call. The label must therefore have a parent.
void colour(QLabel *label, QuelboSettingsTone tone)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, quelboSettingsToneColor(tone, label->parentWidget()->palette()));
    label->setPalette(p);
}

} // namespace

// The dialog is kept by reference and has to outlive this widget.
QuelboProjectEditorSettingsView::QuelboProjectEditorSettingsView(QuelboProjectSettingsView &dialog, QWidget *parent)
    : QWidget(parent)
    , dialog_(dialog)
    , group_(new QuelboProjectSettingsGroup(QStringLiteral("Editor"), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(group_);
    column->addStretch(1);

    switch_ = new QCheckBox(QStringLiteral("Enable language server for this project"), group_);
    group_->addWideRow(switch_);
    // setChecked in refresh also emits toggled. By then the state already holds the new value, so
    // the comparison keeps a refresh from turning into another edit.
    connect(switch_, &QCheckBox::toggled, this, [this](bool on) {
        if (dialog_.state().languageServerEnabled != on)
            dialog_.edit([on](QuelboProjectSettingsEditState &s) { s.languageServerEnabled = on; });
    });
    status_ = new QuelboProjectSettingsValueRow(group_);
    analysis_ = new QuelboProjectSettingsValueRow(group_);
    group_->addRow(QStringLiteral("Status"), status_);
    group_->addRow(QStringLiteral("Analysis Python"), analysis_);
    // refresh matches these rows to the presentation's readyRows by index, so the titles must
    // stand in the same order.
    for (const char *title : {"Pyright", "On Save", "Definition/Hover/References/Rename"}) {
        auto *row = new QuelboProjectSettingsValueRow(group_);
        group_->addRow(QString::fromUtf8(title), row);
        ready_ << row;
    }

    installRow_ = new QWidget(group_);
    auto *install = new QHBoxLayout(installRow_);
    install->setContentsMargins(0, 0, 0, 0);
    install->setSpacing(QuelboSpacing::medium);
    install_ = new QPushButton(installRow_);
    // A push button in a dialog is auto-default, so Enter pressed elsewhere could start the
    // installation.
    install_->setAutoDefault(false);
    spinner_ = new QProgressBar(installRow_);
    // An empty range makes the progress bar show a running busy state instead of a percentage.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(QuelboControlSize::busyBar, QuelboControlSize::bar);
    helperCaption_ = new QLabel(QStringLiteral("Start Helper to install editor intelligence."), installRow_);
    helperCaption_->setFont(QuelboStyle::font(QuelboTextSize::body));
    install->addWidget(install_);
    install->addWidget(spinner_);
    install->addWidget(helperCaption_);
    install->addStretch(1);
    group_->addWideRow(installRow_);
    connect(install_, &QPushButton::clicked, this, [this] { dialog_.installPyright(); });

    error_ = new QLabel(group_);
    error_->setFont(QuelboStyle::font(QuelboTextSize::body));
    error_->setWordWrap(true);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    group_->addWideRow(error_);
}

void QuelboProjectEditorSettingsView::refresh()
{
    const auto &s = dialog_.state();
    // The braces fill Inputs by position, so the values must follow the order of its fields.
    // Swapping the two neighbouring flags for helper and .venv would still compile.
    const QuelboProjectEditorSettingsPresentation p({s.languageServerEnabled, s.interpreterMode, s.customInterpreterPath, s.projectRoot,
                                                     s.displayedHelperAvailable, s.displayedVirtualEnvironmentExists,
                                                     s.displayedProjectToolStatus,
                                                     dialog_.interpreterPresentation().isPendingInterpreterSelection()});
    if (switch_->isChecked() != s.languageServerEnabled)
        switch_->setChecked(s.languageServerEnabled);
    status_->setStatus(p.statusRow.status);
    analysis_->setStatus(p.analysisPythonRow.status);
    for (int i = 0; i < ready_.size(); ++i) {
        // readyRows holds either three entries or none, so the rows appear and vanish together;
        // the test also keeps the index within the list.
        const bool shown = i < p.readyRows.size();
        if (shown)
            ready_[i]->setStatus(p.readyRows[i].status);
        group_->setRowVisible(ready_[i], shown);
    }
    group_->setRowVisible(installRow_, p.showsInstallRow);
    // "&" in a button title would mark a shortcut letter; it is shown as written.
    QString title = s.isInstallingPyright ? QString::fromUtf8("Installing Pyright\u2026") : p.installTitle;
    install_->setText(title.replace(QLatin1Char('&'), QStringLiteral("&&")));
    // Disabled during an installation so that a second click cannot start another, and while the
    // helper is away. The latter is seen in embedded mode, where setupRequired can arise without
    // the helper; the caption below then tells the user to start it.
    install_->setEnabled(!s.isInstallingPyright && s.displayedHelperAvailable);
    spinner_->setVisible(s.isInstallingPyright);
    helperCaption_->setVisible(!s.displayedHelperAvailable);
    // Applied on each refresh, not once at construction, so the colour comes from the palette in
    // force at that time.
    colour(helperCaption_, QuelboSettingsTone::orange);
    // Depends on the stored error alone, so a failure message stays visible even when the install
    // row is hidden, until the state drops it.
    group_->setRowVisible(error_, s.pyrightInstallationError.has_value());
    error_->setText(s.pyrightInstallationError.value_or(QString()));
    colour(error_, QuelboSettingsTone::red);
}
