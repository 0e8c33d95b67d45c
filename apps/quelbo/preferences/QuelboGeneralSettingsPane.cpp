#include "QuelboGeneralSettingsPane.h"

#include "libs/platform/QuelboLoginItem.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

QuelboGeneralSettingsPane::Services QuelboGeneralSettingsPane::standardServices(std::function<void()> openGuide)
{
    return {std::move(openGuide), QuelboLoginItem::entryPath(), QCoreApplication::applicationFilePath()};
}

QuelboGeneralSettingsPane::QuelboGeneralSettingsPane(Services services, QWidget *parent)
    : QuelboSettingsForm(parent), services_(std::move(services))
{
    setObjectName(QStringLiteral("generalSettingsPane"));
    QuelboSettingsFormSection *startup = addSection(tr("Startup"));
    launchAtLogin_ = new QCheckBox;
    startup->addControlRow(QStringLiteral("laptopcomputer"), tr("Launch at login", "Toggle label for launching the app at login"),
                           launchAtLogin_);
    loginError_ = startup->addCaption(QString());
    QuelboChromePainting::setLabelColour(loginError_, QuelboStyle::colour(QuelboColourRole::error, this));
    connect(launchAtLogin_, &QCheckBox::toggled, this, [this](bool on) {
        const auto changed = QuelboLoginItem::setEnabled(on, services_.executablePath, services_.loginEntryPath);
        loginError_->setText(changed ? QString() : tr("Quelbo could not change its login item: ") + changed.error());
        refresh();
    });

    QuelboSettingsFormSection *learning = addSection(tr("Learning"));
    openGuide_ = new QPushButton(tr("Open", "Button title to open a resource"));
    openGuide_->setAutoDefault(false);
    openGuide_->setEnabled(bool(services_.openGuide));
    learning->addControlRow(QStringLiteral("book"), tr("Learn", "Button label that opens the learn resources"), openGuide_);
    connect(openGuide_, &QPushButton::clicked, this, [this] {
        if (services_.openGuide)
            services_.openGuide();
    });

    QuelboSettingsFormSection *scope = addSection(tr("Settings Scope"));
    scope->addRow(QuelboSettingsFormSection::iconLabel(
        QStringLiteral("folder.badge.gearshape"),
        tr("Interpreter, analyzer, dependencies, and run configuration stay with each project. Open Project Settings from the "
           "workspace to change them."),
        nullptr, true, 11));
    refresh();
}

void QuelboGeneralSettingsPane::refresh()
{
    const QSignalBlocker quiet(launchAtLogin_);
    launchAtLogin_->setChecked(QuelboLoginItem::isEnabled(services_.loginEntryPath));
    loginError_->setVisible(!loginError_->text().isEmpty());
}
