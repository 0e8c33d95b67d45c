/*
 * Shows the application themes as cards that paint themselves, two to a row, and applies the one
 * clicked. A click only tells the theme manager; its changed signal then marks the selected card,
 * so a change made elsewhere shows the same way. The source previews come later:
 * schedulePreviews() posts buildPreviews(), which gives the cards a function that makes HTML for a
 * column count, and a card calls it while painting, when its width is known. Until then, or
 * without an editor theme, a card paints two plain blocks.
 */
#include "QuelboAppearanceSettingsPane.h"

#include "QuelboSettingsForm.h"

#include "apps/quelbo/editor/common/QuelboEditorTheme.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Replaces the colour's alpha and does not multiply it, so a colour that is already translucent
// ends up with the given value.
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}
} // namespace

QuelboThemeCard::QuelboThemeCard(const QuelboAppearancePaneContent::Card &card, QWidget *parent)
    : QAbstractButton(parent), card_(card)
{
    setObjectName(QuelboAppThemes::rawValue(card.theme));
    setCursor(Qt::PointingHandCursor);
    // A mouse click does not move the focus here, so the dashed ring in paintEvent follows
    // keyboard use.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QuelboAppearancePaneContent::accessibleName(card));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize QuelboThemeCard::sizeHint() const { return {210, 166}; }

// refreshSelection() calls this for each card, and the early return spares those whose state is
// the same a repaint.
void QuelboThemeCard::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

// Without colours the function is dropped too, and an empty sampleHtml_ is what makes paintEvent
// draw the placeholder.
void QuelboThemeCard::setPreview(std::function<QString(int columns)> sampleHtml, const std::optional<QuelboEditorTheme> &colours)
{
    sampleHtml_ = colours ? std::move(sampleHtml) : nullptr;
    // Marks fittedHtml_ as stale, so the next paint calls the new function although the card's
    // width is the same.
    fittedColumns_ = -1;
    editorBackground_ = colours ? colours->background : QColor();
    gutterBackground_ = colours ? colours->gutterBackground : QColor();
    update();
}

// Lays everything out from the card's bounds. At the size hint of 210 by 166, bounds is 208 by 164
// from (1, 1), the preview 188 by 96 from (11, 11) and the name row 188 by 38 from (11, 117). The
// preview's height is fixed, so a taller card gives its extra height to the name row.
void QuelboThemeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card shows its theme as the dark chrome draws it.
    const QuelboPalette palette = QuelboAppThemes::palette(card_.theme);
    const auto themed = [&palette](QuelboColourRole role) { return QuelboStyle::colour(role, palette, true); };
    // The texts take the widget's own palette, not the theme on show. The local palette hides the
    // member function, hence this->.
    const QColor primary = this->palette().color(QPalette::WindowText);
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);

    // The card.
    painter.fillPath(rounded(bounds, QuelboRadius::swatch), withAlpha(primary, selected_ ? 0.07 : 0.035));
    painter.setPen(QPen(selected_ ? withAlpha(themed(QuelboColourRole::accent), 0.8) : withAlpha(primary, 0.08), selected_ ? 2 : 1));
    painter.drawPath(rounded(bounds.adjusted(0.5, 0.5, -0.5, -0.5), QuelboRadius::swatch));
    if (hasFocus()) {
        painter.setPen(QPen(withAlpha(themed(QuelboColourRole::accent), 0.5), 1, Qt::DashLine));
        painter.drawPath(rounded(bounds.adjusted(3, 3, -3, -3), QuelboRadius::swatch - QuelboRadius::tight));
    }

    // The preview: canvas, the blue bar, the gold dot, and the small editor.
    const QRectF preview(bounds.left() + 10, bounds.top() + 10, bounds.width() - 20, 96);
    // The clips, pen, brush and translation set for the preview end at restore(). Without this
    // pair the outline and the name row would be clipped to the preview and shifted with the
    // sample.
    painter.save();
    painter.setClipPath(rounded(preview, QuelboRadius::popup));
    painter.fillRect(preview, themed(QuelboColourRole::canvas));
    painter.fillRect(QRectF(preview.left(), preview.top(), 4, preview.height()), themed(QuelboColourRole::accent));
    painter.setBrush(themed(QuelboColourRole::highlight));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(preview.right() - 18, preview.top() + 10, 8, 8));
    const qreal editorLeft = preview.left() + 4 + 10;
    if (sampleHtml_) {
        const QRectF editor(editorLeft, preview.top() + 9, preview.right() - 30 - editorLeft, preview.height() - 18);
        painter.setClipPath(rounded(editor, QuelboRadius::row), Qt::IntersectClip);
        painter.fillRect(editor, editorBackground_);
        painter.fillRect(QRectF(editor.left(), editor.top(), 5, editor.height()), gutterBackground_);
        QTextDocument document;
        document.setDocumentMargin(0);
        QFont mono = QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true);
        document.setDefaultFont(mono);
        // As many whole words of each line as the small editor has room for.
        const int columns = int((editor.width() - 19) / std::max(1.0, QFontMetricsF(mono).horizontalAdvance(u'M')));
        // The sample is highlighted anew only for another column count or a new preview; other
        // repaints reuse the HTML.
        if (columns != fittedColumns_) {
            fittedColumns_ = columns;
            fittedHtml_ = sampleHtml_(columns);
        }
        document.setHtml(QStringLiteral("<pre style=\"margin:0\">") + fittedHtml_ + QStringLiteral("</pre>"));
        // The painter moves to the text's corner first, because the layout draws and clips in
        // document coordinates that start at 0, 0.
        painter.translate(editor.left() + 5 + 7, editor.top() + 6);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, 0, editor.width() - 19, editor.height() - 6);
        document.documentLayout()->draw(&painter, context);
    } else {
        for (int i = 0; i < 2; ++i) {
            painter.setBrush(themed(QuelboColourRole::panel));
            painter.drawRoundedRect(QRectF(editorLeft + i * 47, preview.center().y() - 9, 42, 18), QuelboRadius::small, QuelboRadius::small);
        }
    }
    painter.restore();
    painter.setPen(QPen(withAlpha(primary, 0.10), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded(preview.adjusted(0.5, 0.5, -0.5, -0.5), QuelboRadius::popup));

    // The name row.
    const QRectF nameRow(bounds.left() + 10, preview.bottom() + 10, bounds.width() - 20, bounds.bottom() - 10 - preview.bottom() - 10);
    const QColor symbolColour = selected_ ? themed(QuelboColourRole::accent) : withAlpha(primary, 0.55);
    QuelboChromePainting::drawSymbol(painter, this, QRectF(nameRow.left(), nameRow.top(), 16, nameRow.height()), card_.symbol,
                                     symbolColour, 14);
    qreal textRight = nameRow.right();
    if (selected_) {
        QuelboChromePainting::drawSymbol(painter, this, QRectF(nameRow.right() - 16, nameRow.top(), 16, nameRow.height()),
                                         QStringLiteral("checkmark.circle.fill"), themed(QuelboColourRole::accent), 14);
        // The check mark takes 16 and a gap of 6, so at the size hint the texts narrow from 165 to
        // 143.
        textRight -= 22;
    }
    const QRectF texts(nameRow.left() + 23, nameRow.top(), textRight - nameRow.left() - 23, nameRow.height());
    painter.setPen(primary);
    painter.setFont(QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold));
    const QFontMetricsF titleMetrics(painter.font());
    const qreal titleHeight = titleMetrics.height();
    QFont small = QuelboStyle::font(QuelboTextSize::caption);
    const QFontMetricsF smallMetrics(small);
    const QRectF described = smallMetrics.boundingRect(QRectF(0, 0, texts.width(), 2 * smallMetrics.lineSpacing()),
                                                       Qt::TextWordWrap, card_.description);
    // At most two lines of description count. With a title 16 high and lines of 13, one line makes
    // a block of 30, centred 4 below the top of a row 38 high; two lines make 43, which is too
    // tall, so the block starts at the row's top.
    const qreal blockHeight = titleHeight + 1 + std::min(described.height(), 2 * smallMetrics.lineSpacing());
    const qreal top = texts.top() + std::max<qreal>(0, (texts.height() - blockHeight) / 2);
    painter.drawText(QRectF(texts.left(), top, texts.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, card_.title);
    painter.setFont(small);
    painter.setPen(withAlpha(primary, 0.55));
    painter.drawText(QRectF(texts.left(), top + titleHeight + 1, texts.width(), 2 * smallMetrics.lineSpacing()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, card_.description);
}

// Both references are kept and used by later signals, so the manager and the store must outlive
// the pane.
QuelboAppearanceSettingsPane::QuelboAppearanceSettingsPane(QuelboThemeManager &themes, QuelboEditorSettingsStore &settings,
                                                           QWidget *parent)
    : QuelboVerticalScrollArea(parent), themes_(themes), settings_(settings)
{
    setObjectName(QStringLiteral("appearanceSettingsPane"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(QuelboSpacing::page, QuelboSpacing::page, QuelboSpacing::page, QuelboSpacing::page);
    column->setSpacing(QuelboSpacing::broad);

    auto *header = new QVBoxLayout;
    header->setSpacing(QuelboSpacing::narrow);
    auto *title = new QLabel(tr("Application Theme"), content);
    title->setFont(QuelboStyle::font(QuelboTextSize::headline, QFont::DemiBold));
    header->addWidget(title);
    header->addWidget(QuelboSettingsFormSection::caption(
        tr("Choose the canvas used by the launcher, rails, panels, and workspace accents."), content, 12));
    column->addLayout(header);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(QuelboSpacing::wide);
    grid->setVerticalSpacing(QuelboSpacing::wide);
    int index = 0;
    for (const auto &card : QuelboAppearancePaneContent::cards()) {
        auto *button = new QuelboThemeCard(card, content);
        cards_.insert(card.theme, button);
        grid->addWidget(button, index / 2, index % 2);
        // The theme is copied into the handler, as card ends with its turn of the loop. The card
        // is not checkable, so its mark changes only through refreshSelection().
        connect(button, &QAbstractButton::clicked, this, [this, theme = card.theme] { themes_.applyTheme(theme); });
        ++index;
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    auto *divider = new QFrame(content);
    divider->setFixedHeight(QuelboLine::hairline);
    QuelboChromePainting::setFill(divider, QuelboStyle::colour(QuelboColourRole::divider, this));
    column->addWidget(divider);
    column->addWidget(QuelboSettingsFormSection::iconLabel(
        QStringLiteral("curlybraces.square"),
        tr("Each theme brings a matching source palette. Midnight uses the dark palette you pick in Editing settings."), content,
        true, 11));
    column->addStretch(1);
    setWidget(content);

    connect(&themes_, &QuelboThemeManager::changed, this, &QuelboAppearanceSettingsPane::refreshSelection);
    connect(&settings_, &QuelboEditorSettingsStore::changed, this, [this] {
        // The handler learns nothing of what changed. Comparing with the identity that
        // buildPreviews() recorded keeps other settings from rebuilding the previews.
        if (settings_.settings().themePref.identity() != previewedThemeIdentity_)
            schedulePreviews();
    });
    refreshSelection();
    // The cards show their placeholders until the previews are built, after
    // the pane is first drawn.
    schedulePreviews();
}

void QuelboAppearanceSettingsPane::refreshSelection()
{
    for (auto it = cards_.cbegin(); it != cards_.cend(); ++it)
        it.value()->setSelected(it.key() == themes_.selectedTheme());
}

// Several requests before the timer fires end in one build. The pane is the timer's context, so a
// pane deleted first is not called.
void QuelboAppearanceSettingsPane::schedulePreviews()
{
    if (previewScheduled_)
        return;
    previewScheduled_ = true;
    QTimer::singleShot(0, this, &QuelboAppearanceSettingsPane::buildPreviews);
}

void QuelboAppearanceSettingsPane::buildPreviews()
{
    // Cleared before the work, so a change that arrives during the build can schedule another one.
    previewScheduled_ = false;
    previewedThemeIdentity_ = settings_.settings().themePref.identity();
    ++previewBuilds_;
    for (auto it = cards_.cbegin(); it != cards_.cend(); ++it) {
        // Always the dark variant: every application theme is dark.
        const std::optional<QuelboEditorTheme> colours = QuelboEditorTheme::resolve(it.key(), true);
        const QColor foreground = colours ? colours->foreground : QuelboStyle::textTone(1, true);
        // The card keeps this function and runs it in later paints, so it holds copies. The inner
        // function may take colours by reference, because sampleHtml() calls it only before
        // returning.
        const auto html = [foreground, colours](int columns) {
            return QuelboAppearancePaneContent::sampleHtml(
                foreground, [&colours](int role) { return QuelboEditorTheme::syntaxColor(QuelboSyntaxRole(role), colours); }, columns);
        };
        it.value()->setPreview(html, colours);
    }
}
