/*
 * Builds a container's details page once, in the constructor, and afterwards only moves its action
 * buttons when the width changes. The constructor stacks a heading with the buttons, an optional
 * refusal text, the information card and the command block in one column, then puts that column in
 * a scroll view on the page. Which buttons exist and whether they respond comes ready made in
 * `buttons`; a click only passes its operation to the `act` callback. Nothing here follows later
 * changes of the container, so a new state needs a new page.
 */
#include "QuelboDockerContainerDetails.h"

#include "QuelboDockerDetailCard.h"
#include "QuelboWholeText.h"
#include "apps/quelbo/environment/services/model/QuelboServicesSurfaceRules.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboBoxLabel.h"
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
    // The running state turns both the symbol and the status line green; any other state leaves
    // both muted.
    const bool running = QuelboDockerRules::isRunning(container.state);
    const QColor green = ink.colour(QuelboColourRole::success);
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider);
    stack->setSpacing(QuelboSpacing::wider);

    const QuelboDockerDetailHeading heading = makeDockerDetailHeading(
        content, QuelboIcons::pixmap(QStringLiteral("shippingbox.fill"), running ? green : ink.colour(QuelboColourRole::muted), 22, devicePixelRatioF()),
        container.name, container.status, running ? green : ink.colour(QuelboColourRole::muted), ink);
    status_ = heading.subtitle;
    QHBoxLayout *header = heading.row;
    // Both layouts are kept for resizeEvent(), which moves the buttons from one to the other.
    header_ = header;
    stack_ = stack;
    header->addSpacing(QuelboSpacing::regular);
    // The buttons beside the name, or under it in a narrow column.
    actions_ = new QWidget(content);
    auto *actionRow = new QHBoxLayout(actions_);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(QuelboSpacing::regular);
    // The spinner goes in ahead of the buttons, so it stands before them; without progress
    // `progress_` stays null and takes no room.
    if (buttons.showsProgress) {
        progress_ = new QuelboSpinner(14, actions_);
        actionRow->addWidget(progress_, 0, Qt::AlignVCenter);
    }
    // Each click handler copies `act` and its operation, since the connection outlives this
    // constructor; an empty callback makes the click do nothing. The buttons share
    // `buttons.enabled`, so they are on or off together.
    const auto addButton = [&](const QString &title, Operation operation, bool prominent) {
        auto *button = new QPushButton(title, actions_);
        button->setFont(QuelboStyle::font(QuelboTextSize::body));
        button->setDefault(prominent);
        button->setAutoDefault(false);
        button->setEnabled(buttons.enabled);
        connect(button, &QPushButton::clicked, this, [act, operation] {
            if (act)
                act(operation);
        });
        actionRow->addWidget(button, 0, Qt::AlignTop);
        buttons_.append(button);
    };
    // Buttons keep the order of the list: stop then restart gives two plain buttons, start alone
    // gives one default button.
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
    header->addWidget(actions_, 0, Qt::AlignTop);
    stack->addLayout(header);
    // The engine's whole refusal, beside the buttons that asked for it.
    if (!buttons.refusal.isEmpty()) {
        refusal_ = new QuelboWholeText(buttons.refusal, content);
        refusal_->setFont(QuelboStyle::font(QuelboTextSize::body));
        refusal_->setAccessibleName(QStringLiteral("Why the action failed"));
        QPalette palette = refusal_->palette();
        palette.setColor(QPalette::Text, ink.colour(QuelboColourRole::error));
        refusal_->setPalette(palette);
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
    setTextColour(caption, ink.colour(QuelboColourRole::faint));
    auto *command = new QuelboBoxLabel(container.command, content);
    command->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true));
    // Plain text keeps a command with angle brackets in it from being read as rich text.
    command->setTextFormat(Qt::PlainText);
    command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    command->setWordWrap(true);
    command->setPadding({QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::regular});
    command->setTextColour(ink.colour(QuelboColourRole::muted));
    // A hairline keeps the block apart from a light window, whose panel
    // colour is the window's own.
    command->setLook({QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::panel), 0.55), ink.colour(QuelboColourRole::hairline),
                      QuelboLine::hairline, QuelboRadius::row});
    commandBlock->addWidget(caption);
    commandBlock->addWidget(command);
    stack->addLayout(commandBlock);
    // The stretch takes up spare height, so the blocks above stay together at the top.
    stack->addStretch(1);

    fillDockerDetailsPage(this, content);
}

void QuelboDockerContainerDetails::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool stacked = QuelboDockerRules::stacksContainerActions(width());
    // The layouts change only when the answer flips. The constructor put the buttons in the
    // header, which is what the initial false of `actionsStacked_` stands for.
    if (stacked == actionsStacked_)
        return;
    actionsStacked_ = stacked;
    if (stacked) {
        header_->removeWidget(actions_);
        // Index 1 is right below the header, which the constructor added first; a refusal text and
        // the card move down one place.
        stack_->insertWidget(1, actions_, 0, Qt::AlignLeft);
    } else {
        stack_->removeWidget(actions_);
        // Adding at the end puts the buttons back after the header's spacing, where the
        // constructor had them.
        header_->addWidget(actions_, 0, Qt::AlignTop);
    }
}
