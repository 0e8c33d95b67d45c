/*
 * Fills a section with health rows and, below them, a line with a button and a message that
 * appears when the content functions return one for the snapshot. setSnapshot() is the entry for
 * new data: it replaces the rows, then updates the line, and stores the line's tone so that a
 * later palette change can recolour the message without a new snapshot.
 */
#include "QuelboProjectHealthOverviewView.h"

#include "QuelboProjectOverviewButtonFace.h"
#include "QuelboProjectSettingsValueRow.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QuelboProjectHealthOverviewView::QuelboProjectHealthOverviewView(std::function<void()> onStartHelper, QWidget *parent)
    : QuelboProjectOverviewSection(QStringLiteral("Project Health"), parent)
    , rows_(new QuelboProjectOverviewRows(this))
    , helperLine_(new QWidget(this))
    , helperButton_(QuelboProjectOverviewButtonFace::make(helperLine_))
    , helperMessage_(new QLabel(helperLine_))
{
    contentLayout()->addWidget(rows_);
    auto *line = new QHBoxLayout(helperLine_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(QuelboSpacing::regular);
    line->addWidget(helperButton_, 0, Qt::AlignVCenter);
    helperMessage_->setWordWrap(true);
    helperMessage_->setTextFormat(Qt::PlainText);
    helperMessage_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    line->addWidget(helperMessage_, 1, Qt::AlignVCenter);
    contentLayout()->addWidget(helperLine_);
    // The callback may be empty, as it is by default; calling an empty std::function would throw,
    // so a click then does nothing.
    connect(helperButton_, &QPushButton::clicked, this, [onStartHelper = std::move(onStartHelper)] {
        if (onStartHelper)
            onStartHelper();
    });
    // Comes last because it touches the rows, the button and the label; without a snapshot
    // healthRows() gives a single Loading row.
    setSnapshot(std::nullopt);
}

void QuelboProjectHealthOverviewView::setSnapshot(const std::optional<QuelboProjectSnapshot> &snapshot,
                                                  const QuelboProjectHelperStart &helperStart)
{
    rows_->setRows(QuelboProjectOverviewContent::healthRows(snapshot));
    const auto helper = QuelboProjectOverviewContent::helperStartLine(snapshot, helperStart);
    // When the line is hidden, the return below leaves its old text, tone and button face in
    // place, which is why helperMessage() checks for the hidden state.
    helperLine_->setVisible(helper.has_value());
    if (!helper)
        return;
    // A line may carry a message without a button; the face then stays as it was and the button is
    // hidden.
    if (helper->button)
        QuelboProjectOverviewButtonFace::apply(helperButton_, *helper->button);
    helperButton_->setVisible(helper->button.has_value());
    helperMessage_->setText(helper->message);
    helperTone_ = helper->tone;
    paintHelperLine();
}

QString QuelboProjectHealthOverviewView::helperMessage() const
{
    // isHidden() looks at the line's own hide flag, so the message is also returned while the
    // surrounding window has not been shown yet.
    return helperLine_->isHidden() ? QString() : helperMessage_->text();
}

void QuelboProjectHealthOverviewView::paintHelperLine()
{
    // The tone is resolved against this view's palette, because the label's own WindowText was
    // overwritten by the previous call.
    QPalette palette = helperMessage_->palette();
    palette.setColor(QPalette::WindowText, quelboSettingsToneColor(helperTone_, this->palette()));
    helperMessage_->setPalette(palette);
}

void QuelboProjectHealthOverviewView::changeEvent(QEvent *event)
{
    QuelboProjectOverviewSection::changeEvent(event);
    // The icon is a pixmap with its colour baked in, so it has to be drawn again. Setting the
    // label's palette notifies the label, not this view, so the handler does not call itself.
    if (event->type() == QEvent::PaletteChange) {
        QuelboProjectOverviewButtonFace::repaintIcon(helperButton_);
        paintHelperLine();
    }
}
