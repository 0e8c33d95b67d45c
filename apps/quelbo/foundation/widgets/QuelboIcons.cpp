/*
 * Turns a symbol name into a square image in a chosen colour. The name is looked up in a fixed
 * table, the result becomes the path of an SVG resource, and the drawing made from it is
 * recoloured and kept in a shared cache. Failure at any of these steps, from an unmapped name to a
 * file that does not parse, ends in an empty result instead of an error, so callers test for null.
 * The cache is guarded by a mutex, while the table is never changed after it is built.
 */
#include "QuelboIcons.h"

#include "libs/platform/QuelboResources.h"

#include <QCache>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

namespace QuelboIcons {

namespace {
const QHash<QString, QString> &table()
{
    // Built on the first call and shared from then on; C++ makes that first construction safe
    // between threads. Several names may lead to one image ("folder" and "folder.fill" both give
    // "folder"), so the mapping cannot be turned round. If a key is listed more than once, the
    // hash holds it once with the last value given.
    static const QHash<QString, QString> map = {
        {"folder", "folder"},
        {"folder.fill", "folder"},
        {"folder.badge.plus", "folder-plus"},
        {"doc", "file"},
        {"doc.text", "file-text"},
        {"sum", "sigma"},
        {"doc.on.clipboard", "clipboard-copy"},
        {"doc.on.doc", "copy"},
        {"chevron.up", "chevron-up"},
        {"chevron.down", "chevron-down"},
        {"chevron.left", "chevron-left"},
        {"chevron.right", "chevron-right"},
        {"book.pages", "book-open-text"},
        {"play.fill", "play"},
        {"stop.fill", "square"},
        {"pause.fill", "pause"},
        {"pause.circle.fill", "circle-pause"},
        {"pause.circle", "circle-pause"},
        {"play.circle", "circle-play"},
        {"arrow.right.circle.fill", "circle-arrow-right"},
        {"ellipsis.circle", "circle-ellipsis"},
        {"gearshape", "settings"},
        {"gear", "settings"},
        {"magnifyingglass", "search"},
        {"plus", "plus"},
        {"minus", "minus"},
        {"xmark", "x"},
        {"trash", "trash-2"},
        {"arrow.clockwise", "rotate-cw"},
        {"arrow.counterclockwise", "rotate-ccw"},
        {"terminal", "terminal"},
        {"ladybug", "bug"},
        {"sidebar.left", "panel-left"},
        {"sidebar.right", "panel-right"},
        {"square.and.arrow.up", "share"},
        {"square.and.arrow.down", "download"},
        {"checkmark", "check"},
        {"checkmark.circle", "circle-check"},
        {"exclamationmark.triangle", "triangle-alert"},
        {"exclamationmark.triangle.fill", "triangle-alert"},
        {"exclamationmark.octagon.fill", "octagon-alert"},
        {"exclamationmark.shield", "shield-alert"},
        {"info.circle", "info"},
        {"questionmark.circle", "circle-help"},
        {"sparkles", "sparkles"},
        {"shippingbox", "package"},
        {"cloud", "cloud"},
        {"icloud.and.arrow.down", "cloud-download"},
        {"externaldrive", "hard-drive"},
        {"book", "book-open"},
        {"list.bullet", "list"},
        {"clock", "clock"},
        {"arrow.triangle.branch", "git-branch"},
        {"text.bubble", "message-square-text"},
        {"bolt", "zap"},
        {"cpu", "cpu"},
        {"network", "network"},
        {"point.3.connected.trianglepath.dotted", "waypoints"},
        {"lock", "lock"},
        {"lock.shield", "shield-check"},
        {"person.crop.circle", "circle-user"},
        {"person.crop.circle.badge.plus", "user-round-plus"},
        {"person.crop.circle.fill.badge.checkmark", "user-round-check"},
        {"person.badge.plus", "user-plus"},
        {"house", "house"},
        {"globe", "globe"},
        {"keyboard", "keyboard"},
        {"wand.and.stars", "wand-sparkles"},
        {"hammer", "hammer"},
        {"waveform.path.ecg", "activity"},
        {"flask", "flask-conical"},
        {"chart.bar", "chart-bar"},
        {"eye", "eye"},
        {"ellipsis", "ellipsis"},
        {"clock.arrow.2.circlepath", "history"},
        {"graduationcap", "graduation-cap"},
        {"curlybraces.square", "braces"},
        {"bookmark", "bookmark"},
        {"bolt.fill", "zap"},
        {"greaterthan.square", "square-chevron-right"},
        {"ant", "bug"},
        {"ant.circle", "bug"},
        {"wave.3.right.circle", "radio"},
        {"wave.3.right.slash", "unplug"},
        {"terminal.fill", "square-terminal"},
        {"apple.terminal", "square-terminal"},
        {"switch.2", "toggle-right"},
        {"shippingbox.fill", "package"},
        {"server.rack", "server"},
        {"rectangle.on.rectangle", "copy"},
        {"arrow.up.right", "arrow-up-right"},
        {"text.magnifyingglass", "text-search"},
        {"rectangle.3.group", "layout-grid"},
        {"list.bullet.indent", "list-indent-increase"},
        {"play", "play"},
        {"checkmark.diamond", "badge-check"},
        {"shield.lefthalf.filled", "shield-half"},
        {"gauge.with.dots.needle.67percent", "gauge"},
        {"chevron.left.forwardslash.chevron.right", "code-xml"},
        {"exclamationmark.circle", "circle-alert"},
        {"slider.horizontal.3", "sliders-horizontal"},
        {"wrench.and.screwdriver", "wrench"},
        {"folder.badge.gearshape", "folder-cog"},
        {"paperclip", "paperclip"},
        {"photo", "image"},
        {"doc.richtext", "file-type"},
        {"doc.text.magnifyingglass", "file-search"},
        {"doc.plaintext", "file-text"},
        {"xmark.circle.fill", "circle-x"},
        {"minus.circle.fill", "circle-minus"},
        // The project window's toolbar, tab bar, dock gutter and menus.
        {"arrow.down", "arrow-down"},
        {"arrow.down.app", "square-arrow-down"},
        {"arrow.down.circle", "circle-arrow-down"},
        {"arrow.down.to.line", "arrow-down-to-line"},
        {"arrow.left.arrow.right", "arrow-left-right"},
        {"arrow.right", "arrow-right"},
        {"arrow.triangle.merge", "git-merge"},
        {"arrow.triangle.swap", "arrow-up-down"},
        {"arrow.up", "arrow-up"},
        {"arrow.uturn.up", "corner-left-up"},
        {"bolt.slash", "zap-off"},
        {"book.closed", "book"},
        {"bubble.left.and.bubble.right", "messages-square"},
        {"circle.fill", "circle"},
        {"clock.arrow.circlepath", "history"},
        {"clock.badge.questionmark", "clock-fading"},
        {"doc.badge.ellipsis", "file-diff"},
        {"doc.badge.gearshape", "file-cog"},
        {"doc.badge.plus", "file-plus"},
        {"finder", "folder-open"},
        {"ladybug.fill", "bug"},
        {"list.bullet.rectangle", "list"},
        {"plus.circle", "circle-plus"},
        {"rectangle.split.2x1", "columns-2"},
        {"shippingbox.and.arrow.backward", "package-open"},
        {"checkmark.shield", "shield-check"},
        {"tray.and.arrow.down", "download"},
        {"text.alignleft", "wrap-text"},
        {"text.append", "text-align-start"},
        {"xmark.circle", "circle-x"},
        {"chevron.left.chevron.right", "code"},
        {"curlybraces", "braces"},
        {"cube", "box"},
        {"function", "square-function"},
        {"paintbrush", "paintbrush"},
        {"key", "key"},
        {"key.fill", "key-round"},
        {"textformat.size", "type"},
        {"text.magnifyingglass", "text-search"},
        {"point.3.filled.connected.trianglepath.dotted", "waypoints"},
        {"bookmark.fill", "bookmark"},
        {"pencil", "pencil"},
        {"scissors", "scissors"},
        {"link", "link"},
        {"clipboard", "clipboard"},
        {"plus.square.on.square", "copy-plus"},
        {"arrow.up.forward.app", "square-arrow-out-up-right"},
        {"arrow.uturn.backward", "undo-2"},
        {"checkmark.circle.fill", "circle-check-big"},
        {"circle", "circle"},
        // The cloud panes of the services surface.
        {"cloud.fill", "cloud"},
        {"square.stack.3d.up.fill", "layers-3"},
        {"exclamationmark.icloud", "cloud-alert"},
        {"icloud.slash", "cloud-off"},
        {"person.crop.circle.badge.questionmark", "circle-user-round"},
        {"person.text.rectangle", "id-card"},
        {"rectangle.stack", "layers"},
        {"desktopcomputer", "monitor"},
        {"cylinder", "database"},
        {"link.circle.fill", "link-2"},
        {"link.badge.plus", "link"},
        {"link.badge.minus", "unlink"},
        // The menu bar's items.
        {"arrow.backward", "arrow-left"},
        {"arrow.forward", "arrow-right"},
        {"arrow.down.right.and.arrow.up.left", "shrink"},
        {"arrow.up.left.and.arrow.down.right", "expand"},
        {"arrow.right.to.line", "arrow-right-to-line"},
        {"arrow.triangle.2.circlepath", "refresh-cw"},
        {"arrow.turn.up.right", "redo-2"},
        {"arrow.up.circle", "circle-arrow-up"},
        {"arrow.up.right.square", "arrow-up-right"},
        {"arrow.up.to.line", "arrow-up-to-line"},
        {"chart.pie", "chart-pie"},
        {"checkmark.seal", "badge-check"},
        {"chevron.backward", "chevron-left"},
        {"chevron.forward", "chevron-right"},
        {"chevron.up.chevron.down", "chevrons-up-down"},
        {"envelope", "mail"},
        {"equal.square", "square-equal"},
        {"list.bullet.circle", "list-checks"},
        {"list.bullet.clipboard", "clipboard-list"},
        {"list.number", "list-ordered"},
        {"macwindow", "app-window"},
        {"number.square", "hash"},
        {"play.rectangle", "square-play"},
        {"playpause", "step-forward"},
        {"plus.rectangle.on.rectangle", "copy-plus"},
        {"rectangle.split.3x1", "columns-3"},
        {"selection.pin.in.out", "text-select"},
        {"sparkle", "sparkle"},
        {"speedometer", "gauge"},
        {"square.and.arrow.down.on.square", "save-all"},
        {"square.grid.2x2", "layout-grid"},
        {"square.stack.3d.up", "layers-3"},
        {"stop.circle", "circle-stop"},
        {"textformat", "type"},
        // The settings window's sections and panes.
        {"paintpalette.fill", "palette"},
        {"doc.richtext.fill", "file-text"},
        {"externaldrive.badge.checkmark", "hard-drive-download"},
        {"person.2.badge.gearshape", "user-round-cog"},
        {"laptopcomputer", "laptop"},
        {"text.justify", "wrap-text"},
        {"textformat.abc.dottedunderline", "pilcrow"},
        {"textformat.abc", "a-large-small"},
        {"paintbrush.pointed", "paintbrush"},
        {"paintbrush.pointed.fill", "paintbrush-vertical"},
        {"command", "command"},
        {"diamond.fill", "diamond"},
        {"moon.stars.fill", "moon-star"},
        {"sun.haze.fill", "sun-dim"},
        {"bubble.left.and.text.bubble.right", "messages-square"},
        {"safari", "compass"},
        // The Docker tree's images and volumes.
        {"circle.grid.2x2", "boxes"},
        {"circle.grid.2x2.fill", "boxes"},
        {"cylinder.fill", "database"},
    };
    return map;
}
// Symbols drawn solid: the image's outline filled in the same colour.
bool isFilled(const QString &symbol)
{
    // "circle" and "circle.fill" share one image, and this test is what makes them look different.
    // Other names ending in ".fill" get no such treatment: "folder.fill" is drawn exactly like
    // "folder".
    return symbol == QLatin1String("circle.fill");
}
} // namespace

QStringList knownSymbols()
{
    QStringList names = table().keys();
    // A hash returns its keys in no fixed order, so sorting is what makes the list the same on
    // each call and each run.
    names.sort();
    return names;
}

std::optional<QString> imageName(const QString &symbol)
{
    const auto found = table().constFind(symbol);
    // Both iterators come from the same static table, which is what makes comparing them valid.
    if (found == table().constEnd())
        return std::nullopt;
    return *found;
}

QString imagePath(const QString &symbol)
{
    const auto name = imageName(symbol);
    // "gearshape" maps to "settings" and so asks for "icons/settings.svg"; a name missing from the
    // table gives an empty path.
    return name ? QuelboResources::path(QStringLiteral("icons/") + *name + QStringLiteral(".svg")) : QString();
}

QImage render(const QString &symbol, const QColor &color, int pixels, bool semibold)
{
    const QString path = imagePath(symbol);
    // Settled before the cache is touched, so neither unmapped names nor sizes of zero or less
    // ever take up an entry.
    if (path.isEmpty() || pixels <= 0)
        return {};
    // Views draw the same few symbols over and over (every menu, rail and
    // repaint): each is read and drawn once per colour and size.
    static QMutex lock;
    // The limit counts the costs given at insertion. A 32 by 32 image takes 4096 bytes, which
    // costs 4, so 1024 of them fit before the least recently used ones are dropped.
    static QCache<QString, QImage> drawn(4096); // in KiB
    const bool filled = isFilled(symbol);
    // Opaque red at 32 pixels in regular weight ends the key with "|ffff0000|32r". The path stands
    // in for the symbol, so names sharing an image share the entry too. That is also why the
    // filled flag must be part of the key: without it "circle" and "circle.fill" would return each
    // other's drawing. Anything new that changes the pixels has to be added here as well.
    const QString key = path + u'|' + QString::number(color.rgba(), 16) + u'|' + QString::number(pixels) + (semibold ? u'b' : u'r')
                        + (filled ? QStringLiteral("|f") : QString());
    {
        // Held just for the lookup, not while reading and drawing. Two threads may therefore miss
        // together and both draw the image; the later insertion replaces the earlier one with an
        // equal picture. The copy to return is made before the lock is released, because the cache
        // owns the object and another thread's insertion could delete it.
        const QMutexLocker guard(&lock);
        if (const QImage *image = drawn.object(key))
            return *image;
    }
    QFile file(path);
    // A failure is not remembered, so the next call tries the file again.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // Plain text replacement: it makes strokes 30 percent wider, but only where the file spells
    // the attribute exactly like this. A file with another width or other quotes keeps its weight.
    if (semibold)
        svg.replace("stroke-width=\"2\"", "stroke-width=\"2.6\"");
    // Which colour the fill takes does not matter, since only its coverage survives the
    // recolouring below.
    if (filled)
        svg.replace("fill=\"none\"", "fill=\"currentColor\"");
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels. Clearing them matters twice here, as whatever
    // alpha is left behind would also be coloured by the SourceIn fill.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    // Keep the drawing's coverage, in the wanted colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn multiplies the colour by the alpha already present: an edge pixel covered by half,
    // filled with a colour of alpha 0.5, ends at 0.25. Empty pixels stay empty.
    painter.fillRect(image.rect(), color);
    // Ended before the image is copied, since Qt makes a full copy of an image that is still being
    // painted on, while a finished one shares its pixels.
    painter.end();
    const QMutexLocker guard(&lock);
    // The cache takes ownership of the new object. Its cost is in KiB and at least 1: a 10 by 10
    // image has 400 bytes, which would divide down to 0 and not count towards the limit. An image
    // costing more than the whole limit is deleted at once by the insertion, which is why the
    // local image is returned and not the cached one.
    drawn.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    return image;
}

QPixmap pixmap(const QString &symbol, const QColor &color, int points, qreal devicePixelRatio, bool semibold)
{
    // The pixel count is cut down, not rounded: 15 points at ratio 1.5 give 22 pixels. A null
    // image becomes a null pixmap.
    QPixmap drawn = QPixmap::fromImage(render(symbol, color, int(points * devicePixelRatio), semibold));
    // Tells painters that the pixels are device pixels; without it a 16-point symbol drawn at
    // ratio 2 would appear 32 points wide.
    drawn.setDevicePixelRatio(devicePixelRatio);
    return drawn;
}

} // namespace QuelboIcons
