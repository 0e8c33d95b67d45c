/*
 * Shows a path or web address as one shortened line and keeps the full value for the tooltip, the
 * clipboard and the file manager. The short form is worked out once, at construction, and each
 * resize cuts it again to the label's width. Copying and revealing go back to the full value, so
 * neither depends on what is currently visible.
 */
#include "QuelboCompactLocationView.h"

#include "QuelboIcons.h"
#include "libs/utilities/QuelboPathContainment.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Makes two spellings of a folder compare equal: "/a/b/../c/" becomes "/a/c". The size test keeps
// the root "/" from being cut down to an empty string.
QString standardized(const QString &path)
{
    QString clean = QDir::cleanPath(path);
    while (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
    return clean;
}

} // namespace

QString QuelboCompactLocationView::displayText(const QString &value, const std::optional<QString> &relativeToPath,
                                               const QString &homePath)
{
    if (value.startsWith(u'/')) {
        const QString v = standardized(value);
        // Shown below the given folder ("." for the folder itself), else
        // below the home folder ("~" for it); "/" shortens nothing.
        if (relativeToPath && !relativeToPath->isEmpty()) {
            const QString b = standardized(*relativeToPath);
            if (const auto relative = QuelboPathContainment::relativePathAsWritten(v, b); relative && (relative->isEmpty() || b != u'/'))
                return relative->isEmpty() ? QStringLiteral(".") : *relative;
        }
        const QString h = standardized(homePath);
        // An empty relative path means the value is the home folder itself. With the home
        // "/home/u", the value "/home/u/src" shows as "~/src".
        if (const auto relative = QuelboPathContainment::relativePathAsWritten(v, h); relative && (relative->isEmpty() || h != u'/'))
            return relative->isEmpty() ? QStringLiteral("~") : QStringLiteral("~/") + *relative;
        return v;
    }
    // A value that is neither an absolute path nor an address with scheme and host, such as
    // "src/main.cpp", comes back unchanged.
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return value;
    const QStringList pieces = url.path().split(u'/', Qt::SkipEmptyParts);
    const QString path = pieces.size() <= 2 ? url.path() : QStringLiteral("/\u2026/") + pieces.last();
    return url.scheme() + QStringLiteral("://") + url.host() + path + (url.hasQuery() ? QStringLiteral("?\u2026") : QString());
}

QuelboCompactLocationView::QuelboCompactLocationView(const QString &value, const std::optional<QString> &relativeToPath,
                                                     const QColor &valueColor, bool revealsInFinder, QWidget *parent)
    : QWidget(parent)
    , value_(value)
    , display_(displayText(value, relativeToPath, QDir::homePath()))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(QuelboSpacing::regular);

    label_ = new QLabel(display_, this);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont).pointSizeF() + 1);
    label_->setFont(font);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, valueColor);
    label_->setPalette(palette);
    label_->setToolTip(value_);
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
    // Ignored lets the layout make the label narrower than its text; otherwise the text's own
    // width would hold the row open and nothing would be elided.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copy = new QAction(copyActionTitle(), label_);
    connect(copy, &QAction::triggered, this, &QuelboCompactLocationView::copyFullValue);
    label_->addAction(copy);
    row->addWidget(label_, 1, Qt::AlignVCenter);

    if (revealsInFinder && value_.startsWith(u'/')) {
        revealButton_ = new QToolButton(this);
        revealButton_->setText(QStringLiteral("Reveal"));
        revealButton_->setToolTip(QStringLiteral("Show in File Manager"));
        revealButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Drawn at 32 pixels for a 12-point icon, which leaves detail for dense screens. If no
        // image comes back, the button shows its text alone.
        const QImage icon = QuelboIcons::render(QuelboIcon("folder"), palette.color(QPalette::ButtonText), 32);
        if (!icon.isNull())
            revealButton_->setIcon(QIcon(QPixmap::fromImage(icon)));
        revealButton_->setIconSize(QSize(12, 12));
        connect(revealButton_, &QToolButton::clicked, this, &QuelboCompactLocationView::revealInFileManager);
        row->addWidget(revealButton_, 0, Qt::AlignVCenter);
    }
}

QString QuelboCompactLocationView::shownText() const { return label_->text(); }

QString QuelboCompactLocationView::copyActionTitle() const
{
    return value_.startsWith(u'/') ? QStringLiteral("Copy Full Path") : QStringLiteral("Copy Full URL");
}

void QuelboCompactLocationView::copyFullValue() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(value_);
}

// Trailing slashes must go first: for "/a/b/" QFileInfo would name "/a/b" itself as the containing
// folder, while for "/a/b" it names "/a".
QUrl QuelboCompactLocationView::revealFolderUrl(const QString &value)
{
    // File managers share no way to select an item; all of them open a folder,
    // so the item's containing folder is opened.
    return QUrl::fromLocalFile(QFileInfo(standardized(value)).absolutePath());
}

void QuelboCompactLocationView::revealInFileManager() const { QDesktopServices::openUrl(revealFolderUrl(value_)); }

void QuelboCompactLocationView::resizeEvent(QResizeEvent *event)
{
    // Qt lets the widget's layout handle a resize before this handler runs, so the label already
    // has its new width when the text is cut.
    QWidget::resizeEvent(event);
    elide();
}

void QuelboCompactLocationView::elide()
{
    const int width = label_->width();
    // Cut from the stored short form, not from the label's present text, so widening the view
    // brings dropped letters back.
    label_->setText(width > 0 ? label_->fontMetrics().elidedText(display_, Qt::ElideMiddle, width) : display_);
}
