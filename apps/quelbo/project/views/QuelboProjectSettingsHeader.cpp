/*
 * Shows a project's name, folder and access state, with a button to open another folder.
 * setContent stores the full path and the chosen badge, and the drawing steps work from those two
 * stored values, so a resize can refit the path and a palette change can recolour the badge
 * without new content from the caller.
 */
#include "QuelboProjectSettingsHeader.h"

#include "QuelboProjectSettingsValueRow.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QuelboProjectSettingsHeader::Badge QuelboProjectSettingsHeader::badge(QuelboProjectAccessStatus status)
{
    switch (status) {
    case QuelboProjectAccessStatus::active:
    case QuelboProjectAccessStatus::bookmark:
        return {QStringLiteral("checkmark.shield"), QuelboSettingsTone::green};
    case QuelboProjectAccessStatus::savedPath:
    case QuelboProjectAccessStatus::bookmarkMissing:
        return {QStringLiteral("exclamationmark.triangle"), QuelboSettingsTone::orange};
    case QuelboProjectAccessStatus::none:
        return {QStringLiteral("folder"), QuelboSettingsTone::secondary};
    }
    // Reached only by a value outside the listed statuses; it gives the same neutral folder badge
    // as none.
    return {QStringLiteral("folder"), QuelboSettingsTone::secondary};
}

QuelboProjectSettingsHeader::QuelboProjectSettingsHeader(std::function<void()> onOpenProject, QWidget *parent)
    : QWidget(parent)
    , title_(new QLabel(this))
    , name_(new QLabel(this))
    , path_(new QLabel(this))
    , badgeIcon_(new QLabel(this))
    , badgeText_(new QLabel(this))
    , openProject_(new QPushButton(QStringLiteral("Open Project"), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(QuelboSpacing::section, QuelboSpacing::broad, QuelboSpacing::section, QuelboSpacing::wide);
    column->setSpacing(QuelboSpacing::narrow);
    title_->setFont(QuelboStyle::font(QuelboTextSize::headline, QFont::DemiBold));
    name_->setFont(QuelboStyle::font(QuelboTextSize::title));
    path_->setFont(QuelboStyle::font(QuelboTextSize::body));
    path_->setWordWrap(true);
    // The label's width must not follow its text, because fitPath picks the text from the width; a
    // long path would otherwise also push the window wider.
    path_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(title_);
    column->addWidget(name_);
    column->addWidget(path_);

    auto *access = new QHBoxLayout;
    access->setSpacing(QuelboSpacing::regular);
    auto *badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(QuelboSpacing::narrow);
    badgeText_->setFont(QuelboStyle::font(QuelboTextSize::body));
    badgeRow->addWidget(badgeIcon_);
    badgeRow->addWidget(badgeText_);
    access->addLayout(badgeRow);
    openProject_->setToolTip(QStringLiteral("Open a project folder"));
    // Inside a QDialog a push button is auto-default, and Enter could then open a project while
    // the user is typing in a field.
    openProject_->setAutoDefault(false);
    openProject_->setFont(QuelboStyle::font(QuelboTextSize::body));
    access->addWidget(openProject_);
    access->addStretch(1);
    column->addLayout(access);
    connect(openProject_, &QPushButton::clicked, this, [action = std::move(onOpenProject)] {
        if (action)
            action();
    });
}

void QuelboProjectSettingsHeader::setContent(const QString &title, const QString &projectName, const QString &projectPath,
                                       QuelboProjectAccessStatus status)
{
    const QuelboProjectAccessPresentation presentation(status, projectName);
    title_->setText(title);
    name_->setText(projectName);
    fullPath_ = projectPath;
    path_->setToolTip(projectPath);
    // fullPath_ must be set before this call, as badge_ must be before paintBadge, since both
    // helpers read the stored values and take no arguments.
    fitPath();
    badge_ = badge(status);
    badgeText_->setText(presentation.settingsText);
    badgeText_->setToolTip(presentation.help);
    badgeIcon_->setToolTip(presentation.help);
    openProject_->setVisible(presentation.showsOpenProjectAction);
    paintBadge();
}

// Colours are baked into the pixmaps and copied into the label palettes, so they do not follow a
// theme change by themselves; changeEvent calls this again for that.
void QuelboProjectSettingsHeader::paintBadge()
{
    const QColor colour = quelboSettingsToneColor(badge_.tone, palette());
    badgeIcon_->setPixmap(QuelboIcons::pixmap(badge_.symbol, colour, 13, devicePixelRatioF()));
    QPalette p = badgeText_->palette();
    p.setColor(QPalette::WindowText, colour);
    badgeText_->setPalette(p);
    QPalette dim = path_->palette();
    dim.setColor(QPalette::WindowText, quelboSettingsToneColor(QuelboSettingsTone::secondary, palette()));
    path_->setPalette(dim);
    openProject_->setIcon(
        QIcon(QuelboIcons::pixmap(QStringLiteral("folder"), palette().color(QPalette::ButtonText), 13, devicePixelRatioF())));
}

void QuelboProjectSettingsHeader::fitPath()
{
    // Starts from fullPath_, not from the label's text, which may already be shortened; otherwise
    // a widened header could not bring back the cut part.
    path_->setText(QuelboProjectSettingsValueRow::fittedText(fullPath_, path_->fontMetrics(), path_->width(), 2));
}

void QuelboProjectSettingsHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitPath();
}

void QuelboProjectSettingsHeader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // paintBadge sets palettes on the child widgets only, so it does not raise another
    // PaletteChange on this widget and the handler does not call itself.
    if (event->type() == QEvent::PaletteChange)
        paintBadge();
}
