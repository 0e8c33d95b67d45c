#include "QuelboDockerContainerDetails.h"

#include "QuelboDockerDetailCard.h"
#include "apps/quelbo/environment/services/model/QuelboServicesSurfaceRules.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using Operation = QuelboHelperWire::DockerContainerOperation;

using QuelboChromePainting::setTextColour;
} // namespace

QuelboDockerContainerDetails::QuelboDockerContainerDetails(const QuelboHelperWire::DockerContainer &container,
                                                           const QuelboDockerRules::ContainerButtons &buttons,
                                                           const QuelboChromeColors &ink, Act act, QWidget *parent)
    : QWidget(parent)
    , container_(container)
{
    const bool running = QuelboDockerRules::isRunning(container.state);
    const QColor green = ink.colour(QuelboColourRole::success);
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider);
    stack->setSpacing(QuelboSpacing::wider);

    const QuelboDockerDetailHeading heading = makeDockerDetailHeading(
        content, QuelboIcons::pixmap(QStringLiteral("shippingbox.fill"), running ? green : ink.secondaryText(), 22, devicePixelRatioF()),
        container.name, container.status, running ? green : ink.secondaryText(), ink);
    status_ = heading.subtitle;
    QHBoxLayout *header = heading.row;
    header->addSpacing(QuelboSpacing::regular);
    if (buttons.showsProgress) {
        progress_ = new QuelboSpinner(14, content);
        header->addWidget(progress_, 0, Qt::AlignTop);
    }
    const auto addButton = [&](const QString &title, Operation operation, bool prominent) {
        auto *button = new QPushButton(title, content);
        button->setFont(QuelboStyle::font(QuelboTextSize::body));
        button->setDefault(prominent);
        button->setAutoDefault(false);
        button->setEnabled(buttons.enabled);
        connect(button, &QPushButton::clicked, this, [act, operation] {
            if (act)
                act(operation);
        });
        header->addWidget(button, 0, Qt::AlignTop);
        buttons_.append(button);
    };
    for (Operation operation : buttons.operations) {
        switch (operation) {
        case Operation::start:
            addButton(QStringLiteral("Start"), operation, true);
            break;
        case Operation::unpause:
            addButton(QStringLiteral("Unpause"), operation, true);
            break;
        case Operation::stop:
            addButton(QStringLiteral("Stop"), operation, false);
            break;
        case Operation::restart:
            addButton(QStringLiteral("Restart"), operation, false);
            break;
        }
    }
    stack->addLayout(header);
    // The engine's whole refusal, beside the buttons that asked for it.
    if (!buttons.refusal.isEmpty()) {
        refusal_ = new QLabel(buttons.refusal, content);
        refusal_->setFont(QuelboStyle::font(QuelboTextSize::body));
        refusal_->setTextFormat(Qt::PlainText);
        refusal_->setWordWrap(true);
        refusal_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        setTextColour(refusal_, ink.colour(QuelboColourRole::error));
        stack->addWidget(refusal_);
    }

    card_ = new QuelboDockerDetailCard(QuelboDockerRules::containerRows(container), ink, content);
    stack->addWidget(card_);

    auto *commandBlock = new QVBoxLayout;
    commandBlock->setSpacing(QuelboSpacing::narrow);
    auto *caption = new QLabel(QStringLiteral("COMMAND"), content);
    QFont captionFont = QuelboStyle::font(QuelboTextSize::caption, QFont::DemiBold);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    caption->setFont(captionFont);
    setTextColour(caption, ink.tertiaryText());
    auto *command = new QLabel(container.command, content);
    command->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true));
    command->setTextFormat(Qt::PlainText);
    command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    command->setWordWrap(true);
    command->setContentsMargins(QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::regular);
    command->setAttribute(Qt::WA_StyledBackground);
    // A hairline keeps the block apart from a light window, whose panel
    // colour is the window's own.
    command->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %3; border-radius: 6px; color: %2; }")
                               .arg(QuelboChromeColors::withOpacity(ink.palette.panel, 0.55).name(QColor::HexArgb),
                                    ink.secondaryText().name(QColor::HexArgb), ink.hairline().name(QColor::HexArgb)));
    commandBlock->addWidget(caption);
    commandBlock->addWidget(command);
    stack->addLayout(commandBlock);
    stack->addStretch(1);

    fillDockerDetailsPage(this, content);
}
