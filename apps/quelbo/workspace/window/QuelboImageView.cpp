/*
 * Decodes an image file on a pool thread and shows it scaled to the pane above a caption. The
 * constructor builds the empty labels and starts the decoding; the watcher then passes the result
 * to show() on the view's own thread. show() keeps the full-size image, sets the caption or the
 * failure text and calls layoutImage(), which resizeEvent() calls again for each new pane size
 * once loaded_ is set.
 */
#include "QuelboImageView.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent>

QuelboImageView::QuelboImageView(const QUrl &fileURL, const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
    , fileURL_(fileURL)
    , ink_(ink)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(QuelboSpacing::broad, QuelboSpacing::broad, QuelboSpacing::broad, QuelboSpacing::broad);
    column->setSpacing(QuelboSpacing::medium);
    column->addStretch(1);
    picture_ = new QLabel(content);
    picture_->setAlignment(Qt::AlignCenter);
    column->addWidget(picture_, 0, Qt::AlignHCenter);
    caption_ = new QLabel(content);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    QPalette colours = caption_->palette();
    colours.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::muted));
    caption_->setPalette(colours);
    column->addWidget(caption_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll_->setWidget(content);
    QuelboAppStyle::setSeeThrough(scroll_);
    outer->addWidget(scroll_);

    // Decoding a large picture must not stall the window.
    const QString path = fileURL.toLocalFile();
    auto *watcher = new QFutureWatcher<std::optional<QImage>>(this);
    // Connected before setFuture() so that a quick decode cannot finish unheard. The watcher is a
    // child of the view, so a view closed early gets no call.
    connect(watcher, &QFutureWatcher<std::optional<QImage>>::finished, this, [this, watcher] {
        show(watcher->result());
        watcher->deleteLater();
    });
    // The task holds only a copy of the path and makes a QImage, which may be used off the main
    // thread; the QPixmap is made later in layoutImage().
    watcher->setFuture(QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::documents), [path]() -> std::optional<QImage> {
        QImageReader reader(path);
        // Applies the orientation stored in the file, so the size in the caption is that of the
        // picture as shown.
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        return image;
    }));
}

QString QuelboImageView::caption(const QUrl &fileURL, QSize pixelSize)
{
    return QFileInfo(fileURL.path()).fileName() + QStringLiteral(" \u00b7 ") + QString::number(pixelSize.width()) +
           QStringLiteral(" \u00d7 ") + QString::number(pixelSize.height()) + QStringLiteral(" \u00b7 read-only");
}

// Small pictures are scaled up too. A 640 × 480 image in a 400 × 364 pane has room for 368 × 300
// and becomes 368 × 276; a 16 × 16 one becomes 300 × 300.
QSize QuelboImageView::fittedSize(QSize image, QSize pane)
{
    // At least one pixel each way, even in a pane smaller than the space set aside.
    const QSize room(std::max(pane.width() - 32, 1), std::max(pane.height() - 64, 1));
    if (image.isEmpty())
        return image;
    return image.scaled(room, Qt::KeepAspectRatio);
}

QString QuelboImageView::captionText() const { return caption_->text(); }

void QuelboImageView::show(std::optional<QImage> image)
{
    image_ = std::move(image);
    // Means that decoding has ended, also when it failed; image_ tells the two apart.
    loaded_ = true;
    if (image_) {
        caption_->setText(caption(fileURL_, image_->size()));
    } else {
        caption_->setFont(QuelboStyle::font(QuelboTextSize::body));
        caption_->setText(QStringLiteral("Unable to display ") + QFileInfo(fileURL_.path()).fileName() + u'.');
    }
    layoutImage();
    Q_EMIT imageLoaded();
}

void QuelboImageView::layoutImage()
{
    if (!image_) {
        picture_->clear();
        picture_->hide();
        return;
    }
    const QSize size = fittedSize(image_->size(), scroll_->viewport()->size());
    const qreal ratio = devicePixelRatioF();
    // Scaled from the full image each time, so repeated resizing loses no detail. At a ratio of 2,
    // a 368 × 276 picture gets 736 × 552 pixels and is still laid out as 368 × 276.
    QPixmap pixmap = QPixmap::fromImage(image_->scaled(size * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    picture_->setPixmap(pixmap);
    picture_->setFixedSize(size);
    picture_->show();
}

void QuelboImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (loaded_)
        layoutImage();
}
