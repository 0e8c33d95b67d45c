/*
 * Builds labels whose text sizes are written as numbers in several places: helper arguments,
 * direct font calls, a conditional, a style sheet and a default argument.
 */
namespace {
QFont pointFont(qreal points, QFont::Weight weight = QFont::Normal) { return QuelboStyle::font(points, weight); }
QLabel *label(const QString &text, qreal points, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(pointFont(points));
    return label;
}
} // namespace

void build(QWidget *parent)
{
    auto *title = label(QStringLiteral("Title"), 13, parent);
    title->setFont(QuelboStyle::font(17, QFont::DemiBold));
    QFont small;
    small.setPointSizeF(9);
    auto *note = new QLabel(parent);
    note->setFont(pointFont(refusal ? 11 : 10.5));
    note->setStyleSheet(QStringLiteral("QLabel { font-size: 8pt; }"));
}

QLabel *caption(const QString &text, QWidget *parent, qreal points = 11);
// Pixels, unlike the point sizes above, do not scale with the screen's DPI.
void hint(QFont &font) { font.setPixelSize(10); }
