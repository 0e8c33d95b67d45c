/*
 * Lays out a message, one row for each action and an optional footnote from the top of the panel
 * down. The constructor creates the widgets and keeps pointers to those that need colouring, then
 * applyColors paints them from ink_. setColors goes through the same step later, so a change of
 * colours rebuilds nothing. A click on a runnable title calls that action's function directly.
 */
#include "QuelboActionEmptyState.h"

#include "QuelboChromePainting.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {
// An action's title as a plain, bezel-less button: accent blue when it can
// run, the tertiary tone when it cannot.
class ActionTitle : public QAbstractButton {
public:
    ActionTitle(const QString &title, bool runnable, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        // A disabled button emits no clicked signal, so an action without a function cannot be
        // triggered by mouse or keyboard.
        setEnabled(runnable);
        setCursor(runnable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFont(QuelboStyle::font(QuelboTextSize::body));
        // Maximum makes the hinted width the upper limit: the clickable area ends with the text
        // and does not spread along the row, but it may shrink.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    // Both colours are invalid until this is called, so it has to run before the first paint; the
    // panel's constructor sees to that through applyColors.
    void setColours(const QColor &runnable, const QColor &dimmed)
    {
        runnable_ = runnable;
        dimmed_ = dimmed;
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // The spare unit keeps rounding from eliding a title that has its full hinted width.
        return {int(std::ceil(metrics.horizontalAdvance(text()))) + 1, int(std::ceil(metrics.height()))};
    }
    // A minimum width of zero lets a narrow panel squeeze the title, which paintEvent then
    // shortens with an ellipsis.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(isEnabled() ? runnable_ : dimmed_);
        const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shown);
    }

private:
    QColor runnable_;
    QColor dimmed_;
};

// Makes the label used for both the message and the footnote; its colour is left to applyColors.
QLabel *wrappingLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(QuelboStyle::font(QuelboTextSize::body));
    // Its height follows its width: a policy set whole drops that.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}
} // namespace

QuelboActionEmptyState::QuelboActionEmptyState(const QuelboChromeColors &ink, const QString &message, const QList<Action> &actions,
                                               const std::optional<QString> &footnote, QWidget *parent)
    : QWidget(parent)
    , ink_(ink)
    , actions_(actions)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wider, QuelboSpacing::wide, QuelboSpacing::wider);
    column->setSpacing(QuelboSpacing::regular);
    // The column fills the width (a message wraps at the panel's edge, not
    // at its own preferred width); the stretch below keeps it at the top.
    message_ = wrappingLabel(message, this);
    column->addWidget(message_);
    for (const Action &action : actions_) {
        auto *row = new QHBoxLayout;
        row->setSpacing(QuelboSpacing::regular);
        // An empty std::function converts to false, so whether run is set decides both if the
        // title is enabled and if it is connected below.
        auto *title = new ActionTitle(action.title, bool(action.run), this);
        // The lambda holds its own copy of the function, so it does not depend on the loop's
        // reference.
        if (action.run)
            connect(title, &QAbstractButton::clicked, this, [run = action.run] { run(); });
        row->addWidget(title, 0, Qt::AlignVCenter);
        // The row's spacing keeps the shortcut at least 8 points from the
        // title; the stretch pushes it to the row's end.
        row->addStretch(1);
        if (action.shortcut) {
            auto *label = new QLabel(*action.shortcut, this);
            label->setFont(QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true));
            label->setTextFormat(Qt::PlainText);
            row->addWidget(label, 0, Qt::AlignVCenter | Qt::AlignRight);
            // Only actions with a shortcut add a label here, so this list's indexes need not match
            // those of actions_: if only the third of three actions has one, its label is at index
            // 0. buttons_ gets an entry for each action and does match.
            shortcutLabels_.append(label);
        }
        column->addLayout(row);
        buttons_.append(title);
    }
    // Without a footnote footnote_ stays null, which applyColors and callers of footnoteLabel()
    // have to allow for.
    if (footnote) {
        column->addSpacing(QuelboSpacing::tight);
        footnote_ = wrappingLabel(*footnote, this);
        column->addWidget(footnote_);
    }
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Comes last because it colours the widgets collected above; one added after it would keep its
    // default colours until the next setColors.
    applyColors();
}

void QuelboActionEmptyState::setColors(const QuelboChromeColors &ink)
{
    ink_ = ink;
    applyColors();
}

void QuelboActionEmptyState::applyColors()
{
    setTextColour(message_, ink_.colour(QuelboColourRole::muted));
    if (footnote_)
        setTextColour(footnote_, ink_.colour(QuelboColourRole::faint));
    for (QLabel *label : shortcutLabels_)
        setTextColour(label, ink_.colour(QuelboColourRole::faint));
    // The cast is unchecked and holds because the constructor puts nothing but ActionTitle objects
    // into buttons_. Each title gets both colours and picks one when painting, by whether it is
    // enabled.
    for (QWidget *button : buttons_)
        static_cast<ActionTitle *>(button)->setColours(ink_.colour(QuelboColourRole::accent), ink_.colour(QuelboColourRole::faint));
}
