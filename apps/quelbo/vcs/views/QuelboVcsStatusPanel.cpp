/*
 * Builds a centred column from a Content value: an optional spinner, the symbol, the title and the
 * detail. Everything is made once in the constructor and there is no setter, so showing another
 * status or other colours takes a new panel. The accessors read back the stored content or the
 * labels' text.
 */
#include "QuelboVcsStatusPanel.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The panel's symbol, 24 points tall.
class StatusSymbol : public QWidget {
public:
    // The symbol and its colour are fixed for the widget's life; only painting uses them.
    StatusSymbol(const QString &symbol, const QColor &colour, QWidget *parent)
        : QWidget(parent)
        , symbol_(symbol)
        , colour_(colour)
    {
        // The fixed square is the area the symbol is drawn in, and it keeps the column's layout
        // from stretching it.
        setFixedSize(QuelboControlSize::listHeader, QuelboControlSize::listHeader);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QuelboChromePainting::drawSymbol(painter, this, rect(), symbol_, colour_, 24);
    }

private:
    QString symbol_;
    QColor colour_;
};

} // namespace

QuelboVcsStatusPanel::QuelboVcsStatusPanel(const Content &content, const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
    , content_(content)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(QuelboSpacing::page, QuelboSpacing::page, QuelboSpacing::page, QuelboSpacing::page);
    column->setSpacing(QuelboSpacing::medium);
    // This stretch and the equal one at the end share the spare height, which holds the content in
    // the middle.
    column->addStretch(1);
    // The spinner is added above the symbol and does not replace it; when not busy no spinner
    // exists and no gap is left for one.
    if (content.busy) {
        auto *spinner = new QuelboSpinner(16, this);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    }
    column->addWidget(new StatusSymbol(content.symbol, content.symbolColour, this), 0, Qt::AlignHCenter);

    title_ = new QLabel(content.title, this);
    title_->setObjectName(QStringLiteral("statusTitle"));
    title_->setFont(QuelboStyle::font(QuelboTextSize::title, QFont::DemiBold));
    title_->setAlignment(Qt::AlignHCenter);
    // The palette is copied, changed in one role and set back, so the label's other colours stay
    // as they were.
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::text));
    title_->setPalette(titlePalette);
    column->addWidget(title_);

    detail_ = new QLabel(content.detail, this);
    detail_->setObjectName(QStringLiteral("statusDetail"));
    // Plain text shows a message containing something like <b> as it is written, and keeps its
    // line breaks.
    detail_->setTextFormat(Qt::PlainText);
    detail_->setFont(QuelboStyle::font(QuelboTextSize::body));
    detail_->setAlignment(Qt::AlignHCenter);
    detail_->setWordWrap(true);
    // Lets the user select the detail with the mouse, to copy a message for instance.
    detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette detailPalette = detail_->palette();
    detailPalette.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::muted));
    detail_->setPalette(detailPalette);
    column->addWidget(detail_);
    column->addStretch(1);
}

QString QuelboVcsStatusPanel::title() const
{
    return title_->text();
}

QString QuelboVcsStatusPanel::detail() const
{
    return detail_->text();
}
