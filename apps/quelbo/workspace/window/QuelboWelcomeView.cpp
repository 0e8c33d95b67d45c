/*
 * Builds a greeting page inside a vertical scroll view: logo, title, subtitle, two button rows
 * with hints, and a footnote. Everything is laid out once in the constructor; after that the view
 * only reacts to clicks, which run the two callbacks handed in. A local helper makes the labels,
 * and a lambda makes both rows so that their widths can be evened out afterwards.
 */
#include "QuelboWelcomeView.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "libs/platform/QuelboResources.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The role only selects which palette colour to start from. The faded result is stored as
// WindowText, the role a QLabel normally draws its text with, so 0.55 gives text at 55 percent
// opacity whatever role was asked for.
QLabel *text(const QString &content, qreal points, QFont::Weight weight, QPalette::ColorRole role, qreal opacity, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    label->setFont(QuelboStyle::font(points, weight));
    label->setAlignment(Qt::AlignCenter);
    QPalette colours = label->palette();
    QColor colour = colours.color(role);
    colour.setAlphaF(opacity);
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

} // namespace

QuelboWelcomeView::QuelboWelcomeView(std::function<void()> createFile, std::function<void()> selectFolder, QWidget *parent)
    : QWidget(parent)
{
    // A short editor area (a tall results dock) scrolls the greeting rather
    // than squeezing its rows over one another.
    auto *page = new QWidget;
    auto *scroll = new QuelboThemedScrollView(Qt::Vertical, page, this);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroll);
    auto *outer = new QVBoxLayout(page);
    const int edge = 2 * QuelboSpacing::section;
    outer->setContentsMargins(edge, edge, edge, edge);
    // This stretch and the equal one added at the end share the spare height, which keeps the
    // greeting in the vertical middle.
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(QuelboSpacing::page);

    const QPixmap logo(QuelboResources::path(QStringLiteral("icons/logo.png")));
    // A logo that cannot be loaded gives a null pixmap; the page then simply starts with the
    // title.
    if (!logo.isNull()) {
        auto *image = new QLabel(this);
        image->setPixmap(logo.scaled(96 * devicePixelRatioF(), 96 * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        image->setFixedSize(QuelboControlSize::artwork, QuelboControlSize::artwork);
        image->setScaledContents(false);
        column->addWidget(image, 0, Qt::AlignHCenter);
    }
    auto *title = text(QStringLiteral("Welcome to Quelbo"), QuelboTextSize::headline, QFont::Bold, QPalette::WindowText, 1.0, this);
    title->setWordWrap(false);
    title->setMinimumWidth(0);
    // The Ignored policy together with the zero minimum width keeps the unwrapped title from
    // forcing a minimum width on the page; in a very narrow area the title is cut instead.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(title);
    auto *subtitle = text(QStringLiteral("Select or create a file to start coding"), QuelboTextSize::headline, QFont::Normal, QPalette::WindowText, 0.55, this);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);

    auto *actions = new QVBoxLayout;
    actions->setSpacing(QuelboSpacing::wide);
    actions->setContentsMargins(0, QuelboSpacing::broad, 0, 0);
    QList<QWidget *> hints;
    // Makes one button with its hint and returns the button. It captures local variables by
    // reference, so it may only be used inside this constructor.
    auto row = [&](const QString &label, const QString &symbol, std::function<void()> run, const QString &hint) {
        auto *line = new QHBoxLayout;
        line->setSpacing(QuelboSpacing::wide);
        auto *button = new QPushButton(QIcon(QPixmap::fromImage(QuelboIcons::render(symbol, palette().color(QPalette::ButtonText), 32))), label, this);
        button->setMinimumHeight(QuelboControlSize::listHeader);
        button->setCursor(Qt::PointingHandCursor);
        // The callback is captured by value because the click comes long after the row lambda is
        // gone. Calling an empty std::function throws, so a button without a callback does
        // nothing.
        connect(button, &QPushButton::clicked, this, [run] {
            if (run)
                run();
        });
        line->addWidget(button);
        auto *hintLabel = text(hint, QuelboTextSize::callout, QFont::Normal, QPalette::WindowText, 0.55, this);
        // Overrides the centring from text(), so that hints of different length start at the same
        // left edge.
        hintLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        hints.append(hintLabel);
        line->addWidget(hintLabel);
        actions->addLayout(line);
        return button;
    };
    createFile_ = row(QStringLiteral("Create New File"), QuelboIcon("doc.badge.plus"), std::move(createFile),
                      QuelboKeymap::text(QuelboShortcutID::hintWelcomeNewFile));
    selectFolder_ = row(QStringLiteral("Select Folder"), QuelboIcon("folder.badge.plus"), std::move(selectFolder),
                        QStringLiteral("Import project"));
    // The buttons take the width of the wider, and so do the hints, so both columns line up.
    const int buttonWidth = std::max(createFile_->sizeHint().width(), selectFolder_->sizeHint().width());
    // With size hints of 150 and 120, for example, both buttons become 150 wide.
    createFile_->setFixedWidth(buttonWidth);
    selectFolder_->setFixedWidth(buttonWidth);
    int hintWidth = 0;
    // The wider hint sets the width for both. as_const keeps the loop from detaching the list.
    for (QWidget *hint : std::as_const(hints))
        hintWidth = std::max(hintWidth, hint->sizeHint().width());
    for (QWidget *hint : std::as_const(hints))
        hint->setFixedWidth(hintWidth);
    // The holder makes both rows one widget, which can then be centred at its natural width
    // instead of being stretched across the page.
    auto *actionsHolder = new QWidget(this);
    actionsHolder->setLayout(actions);
    column->addWidget(actionsHolder, 0, Qt::AlignHCenter);

    auto *footnote = text(QStringLiteral("Python 3.11 \u2022 Pandas \u2022 NumPy \u2022 Matplotlib"), QuelboTextSize::callout, QFont::Normal,
                          QPalette::WindowText, 0.35, this);
    footnote->setWordWrap(true);
    footnote->setContentsMargins(0, QuelboSpacing::section, 0, 0);
    column->addWidget(footnote);
    // Joining the column to the page's layout also moves its widgets from this view to the page,
    // which is what makes them scroll.
    outer->addLayout(column);
    outer->addStretch(1);
}
