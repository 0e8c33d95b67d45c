/*
 * Decides at start whether windows are composed with OpenGL or in software, and on X11 moves
 * windows of the screen's own visual to its default colormap. apply() installs the event filter,
 * then asks a throwaway context for its renderer name and turns that into a composition. For
 * software it sets the Qt Quick backend and Chromium's flags, which are read when the first Quick
 * window or web view starts, so a later call would not reach them.
 */
#include "QuelboDisplaySetUp.h"

#include "apps/quelbo/shell/QuelboShellLogging.h"
#include "libs/utilities/QuelboLog.h"

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPlatformSurfaceEvent>
#include <QQuickWindow>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Gives each new X11 window of the screen's visual the screen's default
// colormap in place of the private one Qt made for it.
class DefaultColormapKeeper final : public QObject {
public:
    // Takes both values from the first screen in the connection's setup data, which is already
    // held locally, so this needs no round trip to the server.
    DefaultColormapKeeper(xcb_connection_t *connection, QObject *parent) : QObject(parent), connection_(connection)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        rootVisual_ = screen->root_visual;
        defaultColormap_ = screen->default_colormap;
    }

protected:
    // Sits on the application object and so sees events of objects throughout the program. It
    // returns false on every path, so the window still handles the event itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::PlatformSurface
            || static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() != QPlatformSurfaceEvent::SurfaceCreated)
            return false;
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window)
            return false;
        const auto id = xcb_window_t(window->winId());
        // Waits for the server's answer, which is null when the request fails; the colormap is
        // then left alone. The reply belongs to the caller, hence the free() below, which accepts
        // null.
        xcb_get_window_attributes_reply_t *attributes
            = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, id), nullptr);
        // A window of another visual (an alpha or OpenGL one) needs a colormap of that visual.
        if (attributes && attributes->visual == rootVisual_ && attributes->colormap != defaultColormap_) {
            const quint32 colormap = defaultColormap_;
            xcb_change_window_attributes(connection_, id, XCB_CW_COLORMAP, &colormap);
            // The change is only buffered until a flush, so it could otherwise reach the server
            // late.
            xcb_flush(connection_);
        }
        std::free(attributes);
        return false;
    }

private:
    xcb_connection_t *connection_;
    xcb_visualid_t rootVisual_ = 0;
    xcb_colormap_t defaultColormap_ = 0;
};

// None means no context could be made current; an empty string means one could but gave no name.
// compositionFor() takes both as software.
std::optional<QString> openGLRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return std::nullopt;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return std::nullopt;
    const auto *text = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    // Copied while the context is still current, since the text belongs to the driver.
    QString renderer = text ? QString::fromLatin1(text) : QString();
    context.doneCurrent();
    return renderer;
}

} // namespace

namespace QuelboDisplaySetUp {

bool isSoftwareRasterizer(const QString &openGLRenderer)
{
    // Names Mesa and the other software drivers give their renderer; a GPU
    // driver built on LLVM (radeonsi) names its chip first.
    static const QStringList names{QStringLiteral("llvmpipe"), QStringLiteral("softpipe"), QStringLiteral("swrast"),
                                   QStringLiteral("software rasterizer"), QStringLiteral("swiftshader"),
                                   QStringLiteral("microsoft basic render driver")};
    // The names are matched in lower case anywhere in the text, so "llvmpipe (LLVM, 256 bits)"
    // matches "llvmpipe".
    const QString lower = openGLRenderer.trimmed().toLower();
    if (lower.isEmpty())
        return true;
    return std::any_of(names.begin(), names.end(), [&lower](const QString &name) { return lower.contains(name); });
}

Composition compositionFor(const std::optional<QString> &openGLRenderer)
{
    if (!openGLRenderer || isSoftwareRasterizer(*openGLRenderer))
        return Composition::software;
    return Composition::openGL;
}

QByteArray withGpuDisabled(const QByteArray &chromiumFlags)
{
    // Compares whole flags: "--disable-gpu-compositing" is not taken for "--disable-gpu" and
    // becomes "--disable-gpu-compositing --disable-gpu".
    const QList<QByteArray> flags = chromiumFlags.simplified().split(' ');
    if (flags.contains("--disable-gpu"))
        return chromiumFlags;
    return chromiumFlags.trimmed().isEmpty() ? QByteArray("--disable-gpu") : chromiumFlags.trimmed() + " --disable-gpu";
}

void apply(QApplication &application)
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QStringLiteral("xcb") && !platform.startsWith(QStringLiteral("wayland")))
        return;
    if (auto *x11 = application.nativeInterface<QNativeInterface::QX11Application>())
        application.installEventFilter(new DefaultColormapKeeper(x11->connection(), &application));

    // Tested after the filter is installed, so a backend chosen by the user still leaves the
    // colormap handling on.
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return;
    const std::optional<QString> renderer = openGLRenderer();
    if (compositionFor(renderer) == Composition::openGL)
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", withGpuDisabled(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
    ALog(quelboShellLog()).info(QStringLiteral("[Launch] OpenGL is ")
                                + (renderer ? QStringLiteral("drawn by ") + *renderer : QStringLiteral("not available"))
                                + QStringLiteral(": web views are composed in software."));
}

} // namespace QuelboDisplaySetUp
