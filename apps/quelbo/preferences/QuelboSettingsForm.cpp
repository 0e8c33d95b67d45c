/*
 * Builds a settings form out of nested layouts: the form holds a column of sections, a section
 * holds a box, and the box paints its own background and the lines between its rows. Rows and
 * captions share the box's layout, so a dynamic property on the captions tells the two apart at
 * paint time. Widgets belong to their Qt parents, and the lists and pointers kept here don't own
 * them.
 */
#include "QuelboSettingsForm.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// The rounded box the rows of a section sit in, in tones of the text colour
// so it follows light and dark alike.
class SectionBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Row positions are read from the layout at each paint, so the lines follow rows that were
    // added, resized or hidden without any bookkeeping. Fill and edge are the text colour at low
    // opacity.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor text = palette().color(QPalette::WindowText);
        QColor fill = text;
        fill.setAlphaF(0.045f);
        QColor edge = text;
        edge.setAlphaF(0.10f);
        QPainterPath path;
        // Half a pixel inwards puts the centre of the one-pixel outline on pixel centres, which
        // keeps it sharp and inside the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), QuelboRadius::panel, QuelboRadius::panel);
        painter.fillPath(path, fill);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(path);
        // Hairlines between rows.
        const auto *box = layout();
        if (!box)
            return;
        // Starts at 1 because the first item has no row above it to be divided from.
        for (int i = 1; i < box->count(); ++i) {
            QWidget *row = box->itemAt(i)->widget();
            if (!row || !row->isVisible() || row->property("quelboCaption").toBool())
                continue;
            // Places the line about midway in the gap above the row: with the row's top at 60 and
            // a spacing of 8 it is 60 - 4 - 1 = 55.
            const int y = row->geometry().top() - box->spacing() / 2 - 1;
            painter.fillRect(QRectF(12, y, width() - 24, 1), edge);
        }
    }
};
} // namespace

QuelboSettingsIcon::QuelboSettingsIcon(const QString &symbol, int points, bool secondary, QWidget *parent)
    : QLabel(parent), symbol_(symbol), points_(points), secondary_(secondary)
{
    // Leaves two pixels on each side of the symbol: 14 points give an 18 by 18 label.
    setFixedSize(points + 4, points + 4);
    setAlignment(Qt::AlignCenter);
    redraw();
}

void QuelboSettingsIcon::setSymbol(const QString &symbol)
{
    symbol_ = symbol;
    redraw();
}

void QuelboSettingsIcon::setColour(const QColor &colour)
{
    colour_ = colour;
    redraw();
}

// The colour is baked into the pixmap, so a new palette shows only after the symbol is drawn
// again.
void QuelboSettingsIcon::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        redraw();
}

void QuelboSettingsIcon::redraw()
{
    // A colour set by setColour is used exactly as given; the dimming for a secondary icon applies
    // only to the palette's colour.
    QColor colour = colour_;
    if (!colour.isValid()) {
        colour = palette().color(QPalette::WindowText);
        if (secondary_)
            colour.setAlphaF(0.55f);
    }
    setPixmap(QuelboIcons::pixmap(symbol_, colour, points_, devicePixelRatioF()));
}

QuelboSettingsFormSection::QuelboSettingsFormSection(const QString &title, QWidget *parent)
    : QWidget(parent), title_(title)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(QuelboSpacing::small);
    if (!title.isEmpty()) {
        auto *header = new QLabel(title, this);
        header->setObjectName(QStringLiteral("settingsSectionHeader"));
        header->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::DemiBold));
        header->setContentsMargins(QuelboSpacing::narrow, 0, 0, 0);
        QPalette headerPalette = header->palette();
        QColor secondary = headerPalette.color(QPalette::WindowText);
        secondary.setAlphaF(0.6f);
        headerPalette.setColor(QPalette::WindowText, secondary);
        header->setPalette(headerPalette);
        column->addWidget(header);
    }
    box_ = new SectionBox(this);
    boxLayout_ = new QVBoxLayout(box_);
    boxLayout_->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::regular, QuelboSpacing::wide, QuelboSpacing::regular);
    boxLayout_->setSpacing(QuelboSpacing::regular);
    column->addWidget(box_);
}

// Rows added here are listed by rows(); captions go straight into the layout and are not.
void QuelboSettingsFormSection::addRow(QWidget *row)
{
    row->setParent(box_);
    boxLayout_->addWidget(row);
    rows_.append(row);
}

QWidget *QuelboSettingsFormSection::addControlRow(const QString &symbol, const QString &label, QWidget *control)
{
    auto *row = new QWidget(box_);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(QuelboSpacing::regular);
    line->addWidget(iconLabel(symbol, label, row));
    line->addStretch(1);
    // Without a control the row is just the icon and label.
    if (control) {
        control->setParent(row);
        // The accessible name is the label without its colons, so "Theme:" is announced as
        // "Theme".
        control->setAccessibleName(QString(label).remove(u':'));
        line->addWidget(control);
    }
    addRow(row);
    return row;
}

QLabel *QuelboSettingsFormSection::addCaption(const QString &text)
{
    QLabel *label = caption(text, box_);
    // The box's paintEvent looks for this property and draws no line above the caption, which
    // keeps it joined to the row it explains.
    label->setProperty("quelboCaption", true);
    // The negative top margin pulls the text up into the row spacing, nearer to the row above.
    label->setContentsMargins(0, -QuelboSpacing::narrow, 0, 0);
    boxLayout_->addWidget(label);
    return label;
}

QLabel *QuelboSettingsFormSection::caption(const QString &text, QWidget *parent, qreal points)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(QuelboStyle::font(points));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QWidget *QuelboSettingsFormSection::iconLabel(const QString &symbol, const QString &text, QWidget *parent, bool secondary,
                                              qreal points)
{
    auto *holder = new QWidget(parent);
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(QuelboSpacing::small);
    if (!symbol.isEmpty())
        line->addWidget(new QuelboSettingsIcon(symbol, 14, secondary, holder), 0, Qt::AlignTop);
    auto *label = new QLabel(text, holder);
    label->setFont(QuelboStyle::font(points));
    // Only secondary text wraps; a primary label stays on one line.
    label->setWordWrap(secondary);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    line->addWidget(label, 1);
    return holder;
}

QuelboSettingsForm::QuelboSettingsForm(QWidget *parent) : QuelboVerticalScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("settingsFormContent"));
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section);
    column_->setSpacing(QuelboSpacing::broad);
    // The stretch stays last in the column and takes up the spare height, so the sections gather
    // at the top.
    column_->addStretch(1);
    setWidget(content_);
    viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which in a QScrollArea switches the content's background fill
    // on.
    content_->setAutoFillBackground(false);
}

QuelboSettingsFormSection *QuelboSettingsForm::addSection(const QString &title)
{
    auto *section = new QuelboSettingsFormSection(title, content_);
    // Inserts before the closing stretch: with two sections in place count() is 3, and the new one
    // goes to index 2.
    column_->insertWidget(column_->count() - 1, section);
    return section;
}

QList<QuelboSettingsFormSection *> QuelboSettingsForm::sections() const
{
    // Reads the sections from the widget tree, so there is no second list to keep in step. The
    // search stops at direct children, so a section nested inside a row is not reported.
    return content_->findChildren<QuelboSettingsFormSection *>(Qt::FindDirectChildrenOnly);
}

QuelboSettingsFormSection *QuelboSettingsForm::section(const QString &title) const
{
    // When several sections share a title, the first one found is returned.
    for (QuelboSettingsFormSection *s : sections())
        if (s->title() == title)
            return s;
    return nullptr;
}
