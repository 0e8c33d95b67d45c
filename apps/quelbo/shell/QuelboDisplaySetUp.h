#pragma once

#include <QString>

#include <optional>

class QApplication;

// How the windows of the application reach the screen.
//
// A web view composes its top-level window through OpenGL, which gives that
// window an OpenGL visual of its own and a context shared with every other
// web view. Where OpenGL is a software rasteriser (no GPU, as under Xvfb or
// a remote desktop) that composition only adds copies and the shared
// context's faults, so there the pages are composed in software and every
// window stays on the screen's own visual.
//
// On X11 every window is also given the screen's default colormap when it
// uses the screen's visual: Qt makes a private colormap for each visual,
// and with more than one colormap on screen, capture and magnifier tools
// read the windows through their per-colormap path, which draws some of
// them black.
namespace QuelboDisplaySetUp {

enum class Composition { openGL, software };

// The composition for the OpenGL renderer found (its GL_RENDERER text), or
// for none when no OpenGL context could be made.
Composition compositionFor(const std::optional<QString> &openGLRenderer);

// Whether that renderer draws on the processor (llvmpipe, softpipe, swrast,
// SwiftShader, the generic software rasteriser).
bool isSoftwareRasterizer(const QString &openGLRenderer);

// Chromium's flags with --disable-gpu added once.
QByteArray withGpuDisabled(const QByteArray &chromiumFlags);

// Called right after the application object is made, before any window:
// chooses the composition (unless the user chose one with QT_QUICK_BACKEND
// or QSG_RHI_BACKEND) and, on X11, keeps windows on the default colormap.
// Nothing changes on the offscreen or minimal platforms.
void apply(QApplication &application);

} // namespace QuelboDisplaySetUp
