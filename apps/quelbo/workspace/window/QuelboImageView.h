#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;

// An image file shown read-only, fitted into the pane and centred, with its
// name and pixel size below. The file is decoded off the main thread; until
// then the pane stays empty, and a file that cannot be decoded says so.
class QuelboImageView : public QWidget {
    Q_OBJECT
public:
    QuelboImageView(const QUrl &fileURL, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    QUrl fileURL() const { return fileURL_; }
    bool loaded() const { return loaded_; }
    const std::optional<QImage> &image() const { return image_; }
    QString captionText() const;

    // "name · 640 × 480 · read-only".
    static QString caption(const QUrl &fileURL, QSize pixelSize);
    // The image fitted into the pane's room, never enlarged beyond that room.
    static QSize fittedSize(QSize image, QSize pane);

Q_SIGNALS:
    void imageLoaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void show(std::optional<QImage> image);
    void layoutImage();

    QUrl fileURL_;
    QuelboChromeColors ink_;
    std::optional<QImage> image_;
    bool loaded_ = false;
    QScrollArea *scroll_;
    QLabel *picture_;
    QLabel *caption_;
};
