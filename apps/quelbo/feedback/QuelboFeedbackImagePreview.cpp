/*
 * Decodes an image file once and shows it in a dialog, scaled down to the room the label has but
 * not enlarged. The full-size pixmap is kept, and each resize scales from it again, so repeated
 * resizing does not blur the picture.
 */
#include "QuelboFeedbackImagePreview.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

bool QuelboFeedbackImagePreview::canShow(const QString &path)
{
    // This asks the reader about the format without decoding the picture, so the decoding in the
    // constructor can still fail and leave a null pixmap.
    QImageReader reader(path);
    return reader.canRead();
}

QuelboFeedbackImagePreview::QuelboFeedbackImagePreview(const QString &path, QWidget *parent)
    : QDialog(parent)
    , pixmap_(QPixmap::fromImage(QImageReader(path).read()))
    , label_(new QLabel(this))
{
    setWindowTitle(QFileInfo(path).fileName());
    // The dialog deletes itself when closed, so its creator must not delete it or use it after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide);
    label_->setAlignment(Qt::AlignCenter);
    // An explicit minimum replaces the one the label would take from its pixmap, which would keep
    // the dialog from being made smaller.
    label_->setMinimumSize(QuelboExtent::small, QuelboExtent::compact);
    label_->setAccessibleName(QStringLiteral("Attachment preview"));
    layout->addWidget(label_);
    // Large enough for the image, within most of the screen.
    const QSize available = (screen() ? screen()->availableSize() : QSize(1280, 800)) * 0.75;
    // With 1200 x 750 available, a 3000 x 500 image gives 1200 x 500 and a dialog of 1224 x 524; a
    // 100 x 50 image is raised to 240 x 180 and gives 264 x 204.
    resize(pixmap_.size().boundedTo(available).expandedTo(QSize(240, 180)) + QSize(24, 24));
    rescale();
}

void QuelboFeedbackImagePreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    rescale();
}

void QuelboFeedbackImagePreview::rescale()
{
    // An image that could not be decoded leaves the label empty.
    if (pixmap_.isNull())
        return;
    // Each side is limited separately and the ratio is restored by the scaling: a 400 x 300 image
    // in a 200 x 300 label gets the target 200 x 300 and ends as 200 x 150.
    const QSize target = pixmap_.size().boundedTo(label_->size());
    label_->setPixmap(pixmap_.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
