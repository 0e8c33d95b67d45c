/*
 * Builds a framed list with a header, a count and one button per reference, then turns a click or
 * key press on a row into a single call of the reveal action. The constructor fills the rows,
 * reading each quoted line from disk. The rows and the stored references share one index, which
 * ties key handling, focus and activation together. Key presses on a row pass through the popup's
 * event filter first, and both mouse and keyboard end in activate(), which closes the popup before
 * it reveals.
 */
#include "QuelboReferencesPopup.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollArea>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// One reference: its file on the first line, its position below; the whole
// rectangle takes the click.
class ReferenceRow : public QAbstractButton {
public:
    ReferenceRow(const QString &title, const QString &location, const QuelboChromeColors &ink, QWidget *parent)
        : QAbstractButton(parent)
        , title_(title)
        , location_(location)
        , ink_(ink)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The caption is 1.5 points smaller than the row's font but not below 7: 13 points gives
        // 11.5, 8 points gives 7. A font sized in pixels reports -1 points, so it lands on the
        // floor of 7 too.
        captionFont_ = font();
        captionFont_.setPointSizeF(std::max(7.0, font().pointSizeF() - 1.5));
        captionFont_.setStyleHint(QFont::Monospace);
        captionFont_.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }

    // The height adds up the same parts that paintEvent draws: 7 above, the title, a gap of 2, the
    // caption, 7 below. Change both together or the caption is cut off. The vertical policy is
    // Fixed, so this height is final, while the 200 is only a starting width.
    QSize sizeHint() const override
    {
        const int height = 7 + fontMetrics().height() + 2 + QFontMetrics(captionFont_).height() + 7;
        return {200, height};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The focused row is painted like the hovered one, so arrow keys show where they are; a
        // pressed row takes the stronger divider colour.
        if (underMouse() || hasFocus() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? ink_.colour(QuelboColourRole::divider) : ink_.colour(QuelboColourRole::hover));
            painter.drawRoundedRect(rect(), QuelboRadius::row, QuelboRadius::row);
        }
        const QRect content = rect().adjusted(10, 7, -10, -7);
        const QFontMetrics titleMetrics = fontMetrics();
        painter.setPen(ink_.colour(QuelboColourRole::text));
        painter.setFont(font());
        // A long path loses its middle, so its first folder and its file name stay readable. The
        // caption below is not shortened, just clipped at the row's inner edge.
        painter.drawText(QRect(content.left(), content.top(), content.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(title_, Qt::ElideMiddle, content.width()));
        painter.setFont(captionFont_);
        painter.setPen(ink_.colour(QuelboColourRole::muted));
        const int captionTop = content.top() + titleMetrics.height() + 2;
        painter.drawText(QRect(content.left(), captionTop, content.width(), QFontMetrics(captionFont_).height()),
                         Qt::AlignLeft | Qt::AlignVCenter, location_);
    }

private:
    QString title_;
    QString location_;
    QuelboChromeColors ink_;
    QFont captionFont_;
};

qint64 atLeastOne(qint64 value) { return std::max<qint64>(value, 1); }

} // namespace

// Five references give 48 * 5 + 66 = 306. One gives 114 and is raised to 150; eight give 450 and
// are held at 420, where the list scrolls. The product is taken in 64 bits and clamped before it
// is narrowed to int.
QSize QuelboReferencesPopup::popoverSize(qsizetype count)
{
    const qint64 height = std::clamp<qint64>(48 * qint64(count) + 66, 150, 420);
    return {470, int(height)};
}

// Without a relative path only the file name is shown; the row's tooltip carries the full path.
QString QuelboReferencesPopup::rowTitle(const Reference &reference)
{
    return reference.relativePath ? *reference.relativePath : QFileInfo(reference.filePath).fileName();
}

// The source text is appended after the number is filled in, so a "%1" inside the quoted code
// stays as it is. A line of blanks trims to nothing and leaves the number alone.
QString QuelboReferencesPopup::rowLocation(const Reference &reference, const QString &lineText)
{
    const QString text = lineText.trimmed();
    const QString line = QStringLiteral("Line %1").arg(atLeastOne(reference.line));
    return text.isEmpty() ? line : line + QStringLiteral(": ") + text;
}

QString QuelboReferencesPopup::lineText(const QString &path, qint64 line)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A line is read only as far as a row can show it.
    constexpr qint64 longest = 400;
    // One turn of the loop is one line of the file, however many reads it takes: a line of 40000
    // bytes arrives in three pieces and still advances the counter by one.
    for (qint64 at = 1; !file.atEnd(); ++at) {
        QByteArray bytes = file.readLine(16 * 1024);
        if (at == atLeastOne(line)) {
            while (bytes.endsWith('\n') || bytes.endsWith('\r'))
                bytes.chop(1);
            // The limit counts bytes and is applied before decoding.
            return QString::fromUtf8(bytes.left(longest));
        }
        // The rest of a line longer than one read.
        while (!bytes.endsWith('\n') && !file.atEnd())
            bytes = file.readLine(16 * 1024);
    }
    return {};
}

// Falls back to the whole path where the visible title falls back to the bare file name, since a
// spoken name has no tooltip beside it.
QString QuelboReferencesPopup::rowAccessibleName(const Reference &reference)
{
    return QStringLiteral("Open ") + reference.relativePath.value_or(reference.filePath) + QStringLiteral(", line ")
           + QString::number(atLeastOne(reference.line));
}

// Each row opens its file here, on the calling thread, so the time to build the popup grows with
// the number of references.
QuelboReferencesPopup::QuelboReferencesPopup(const QList<Reference> &references, Reveal reveal, const QuelboChromeColors &ink,
                                                             QWidget *parent)
    : QFrame(parent)
    , references_(references)
    , reveal_(std::move(reveal))
    , border_(ink.colour(QuelboColourRole::divider))
{
    setObjectName(QStringLiteral("QuelboReferencesPopup"));
    setFixedSize(popoverSize(references.size()));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ink.colour(QuelboColourRole::panel));
    colours.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::text));
    setPalette(colours);
    setFrameShape(QFrame::NoFrame);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(QuelboSpacing::hairline, QuelboSpacing::hairline, QuelboSpacing::hairline, QuelboSpacing::hairline); // inside the hairline edge
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide);
    header->setSpacing(QuelboSpacing::small);
    auto *icon = new QLabel;
    const int iconSize = fontMetrics().height();
    // The icon is rendered in device pixels and then tagged with the ratio: a 16 pixel line at
    // ratio 2 asks for 32 pixels and still takes up 16 in the layout, without blurring.
    QImage image = QuelboIcons::render(QuelboIcon("point.3.connected.trianglepath.dotted"), ink.colour(QuelboColourRole::text), iconSize * devicePixelRatio());
    image.setDevicePixelRatio(devicePixelRatio());
    icon->setPixmap(QPixmap::fromImage(image));
    auto *title = new QLabel(QStringLiteral("References"));
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    auto *count = new QLabel(QString::number(references.size()));
    QPalette secondary = count->palette();
    secondary.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::muted));
    count->setPalette(secondary);
    header->addWidget(icon);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(count);
    column->addLayout(header);

    auto *divider = new QFrame;
    divider->setFixedHeight(QuelboLine::hairline);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, ink.colour(QuelboColourRole::divider));
    divider->setPalette(line);
    column->addWidget(divider);

    auto *rows = new QWidget;
    auto *stack = new QVBoxLayout(rows);
    stack->setContentsMargins(QuelboSpacing::narrow, QuelboSpacing::narrow, QuelboSpacing::narrow, QuelboSpacing::narrow);
    stack->setSpacing(QuelboSpacing::tight);
    // Every reference gets a row, in the given order, so rows_[i] stands for references_[i]. The
    // click handler captures the index rather than the loop's reference, which would not outlive
    // the constructor.
    for (qsizetype index = 0; index < references.size(); ++index) {
        const Reference &reference = references[index];
        auto *row = new ReferenceRow(rowTitle(reference), rowLocation(reference, lineText(reference.filePath, reference.line)),
                                     ink, rows);
        row->setAccessibleName(rowAccessibleName(reference));
        row->setToolTip(reference.filePath);
        // The popup must see arrow keys before the button does, because a QAbstractButton moves
        // the focus by its own rules.
        row->installEventFilter(this);
        connect(row, &QAbstractButton::clicked, this, [this, index] { activate(index); });
        stack->addWidget(row);
        rows_.append(row);
    }
    // Takes up the spare height, so a short list stays at the top.
    stack->addStretch(1);
    auto *scroll = new QuelboThemedScrollView(Qt::Vertical, rows);
    column->addWidget(scroll, 1);
}

// A hairline edge: the popup floats over an editor of the same colour and
// no window shadow sets it apart.
void QuelboReferencesPopup::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(border_);
    // A one pixel outline is drawn one pixel past the rectangle's width and height; shrinking by
    // one keeps the right and bottom edges inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// A row that already holds the focus within the popup keeps it; otherwise the first row takes it.
void QuelboReferencesPopup::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The keyboard goes to the list at once: arrows, Return, Escape.
    if (!rows_.isEmpty() && !(focusWidget() && rows_.contains(focusWidget())))
        focusRow(0);
}

// An index outside the list is ignored, so callers need not check for an empty one. The list
// scrolls just far enough to show the focused row.
void QuelboReferencesPopup::focusRow(qsizetype index)
{
    if (index < 0 || index >= rows_.size())
        return;
    QWidget *row = rows_[index];
    row->setFocus(Qt::OtherFocusReason);
    if (auto *scroll = findChild<QScrollArea *>())
        scroll->ensureWidgetVisible(row, 0, 0);
}

// Returning true keeps the key from the button. Moves stop at the ends: with three rows, Down on
// index 2 gives min(3, 2) and stays there. Other keys go on to the row, so Space still clicks it.
bool QuelboReferencesPopup::eventFilter(QObject *watched, QEvent *event)
{
    const qsizetype index = rows_.indexOf(qobject_cast<QWidget *>(watched));
    if (index < 0 || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Up: focusRow(std::max<qsizetype>(index - 1, 0)); return true;
    case Qt::Key_Down: focusRow(std::min(index + 1, rows_.size() - 1)); return true;
    case Qt::Key_Home: focusRow(0); return true;
    case Qt::Key_End: focusRow(rows_.size() - 1); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: activate(index); return true;
    case Qt::Key_Escape: close(); return true;
    default: return QFrame::eventFilter(watched, event);
    }
}

void QuelboReferencesPopup::activate(qsizetype index)
{
    if (index < 0 || index >= references_.size())
        return;
    // Both are copied before close(), which lets a popup made by present() be deleted. From there
    // on nothing of the popup is touched, whatever the reveal action does.
    const Reference reference = references_[index];
    const Reveal reveal = reveal_;
    close();
    if (reveal)
        reveal(QUrl::fromLocalFile(reference.filePath), atLeastOne(reference.line), atLeastOne(reference.column));
}

// The anchor view is the parent and the popup deletes itself on closing, so the returned pointer
// is good only until then.
QuelboReferencesPopup *QuelboReferencesPopup::present(QWidget *anchorView, const QRect &anchor,
                                                                   const QList<Reference> &references, Reveal reveal)
{
    auto *popover = new QuelboReferencesPopup(references, std::move(reveal), QuelboChromeColors::current(anchorView), anchorView);
    // A popup closes when the user clicks outside it, as a transient popover does.
    popover->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    // QRect's bottom() is the last row inside the rectangle: an anchor at y 100 and 20 high ends
    // at 119, and the popup starts at 120.
    const QPoint below = anchorView->mapToGlobal(QPoint(anchor.left(), anchor.bottom() + 1));
    popover->move(below);
    popover->show();
    return popover;
}
