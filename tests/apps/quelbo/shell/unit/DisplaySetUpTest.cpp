/*
 * Checks how a renderer string decides between software and OpenGL composition and how the
 * GPU-disabling flag joins a flag list, then looks at real windows on an X server. For the window
 * test, the fixture starts its own Xvfb, learns the display number from that server's output,
 * connects with xcb and launches a probe program that prints its two window ids. The test then
 * asks the server about those windows over its own connection, as a separate client would. SetUp
 * has to fill the display name and the connection before the probe starts or a window is queried.
 */
#include "apps/quelbo/shell/QuelboDisplaySetUp.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

using QuelboDisplaySetUp::Composition;

TEST(DisplaySetUpTest, SoftwareRasterisersComposeInSoftwareAndGpusThroughOpenGL)
{
    struct Case {
        // No value stands for a missing context, while a null string is a context that gave no
        // name. Both are expected to end in software composition.
        std::optional<QString> renderer;
        Composition expected;
    };
    // The word LLVM alone must not decide: the Radeon and SVGA3D strings contain it and still
    // expect OpenGL, while llvmpipe expects software. A wrapper's name does not decide either,
    // since D3D12 appears on both sides and the adapter in its parentheses makes the difference.
    const Case cases[] = {
        {QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"), Composition::software},
        {QStringLiteral("Gallium 0.4 on softpipe"), Composition::software},
        {QStringLiteral("Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)"), Composition::software},
        {QStringLiteral("Software Rasterizer"), Composition::software},
        {QStringLiteral("Mesa DRI swrast"), Composition::software},
        {QStringLiteral("Google SwiftShader"), Composition::software},
        {QStringLiteral("D3D12 (Microsoft Basic Render Driver)"), Composition::software},
        {QStringLiteral("zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))"), Composition::software},
        {QString(), Composition::software},
        {std::nullopt, Composition::software},
        // Hardware drivers, one of them built on LLVM too.
        {QStringLiteral("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)"), Composition::openGL},
        {QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"), Composition::openGL},
        {QStringLiteral("NVIDIA GeForce RTX 3060/PCIe/SSE2"), Composition::openGL},
        {QStringLiteral("D3D12 (NVIDIA GeForce GTX 1650)"), Composition::openGL},
        {QStringLiteral("virgl (Intel(R) Xe Graphics)"), Composition::openGL},
        {QStringLiteral("SVGA3D; build: RELEASE;  LLVM;"), Composition::openGL},
    };
    for (const Case &each : cases)
        EXPECT_EQ(QuelboDisplaySetUp::compositionFor(each.renderer), each.expected)
            << qPrintable(each.renderer.value_or(QStringLiteral("(no context)")));
}

TEST(DisplaySetUpTest, GpuIsDisabledOnceWhateverFlagsWereSet)
{
    // The flag counts as present only as a whole word. "--disable-gpu-compositing" begins with the
    // same letters, so a plain substring search would wrongly leave "--disable-gpu" out. Flags
    // already there keep their order, and outer spaces go.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"", "--disable-gpu"},
        {"--no-sandbox", "--no-sandbox --disable-gpu"},
        {"--no-sandbox --disable-gpu", "--no-sandbox --disable-gpu"},
        {"--disable-gpu --no-sandbox", "--disable-gpu --no-sandbox"},
        {"--disable-gpu-compositing", "--disable-gpu-compositing --disable-gpu"},
        {"  --no-sandbox  ", "--no-sandbox --disable-gpu"},
    };
    for (const auto &[flags, expected] : cases)
        EXPECT_EQ(QuelboDisplaySetUp::withGpuDisabled(flags), expected) << flags.constData();
}

// A window with a web page and a drop-down list over it, shown by the probe
// program on an X server of this test's own.
class DisplayOnX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        // With -displayfd the server picks a free display number itself and writes it to
        // descriptor 1, its standard output, so tests running side by side do not fight over one
        // number.
        xvfb.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        ASSERT_TRUE(xvfb.waitForStarted());
        QByteArray number;
        // Output can arrive in pieces, so it is gathered until the newline. Stopping early could
        // take "9" from "99\n" and connect to another display.
        QTRY_VERIFY_WITH_TIMEOUT((number += xvfb.readAllStandardOutput()).contains('\n'), 60000);
        display = ":" + number.trimmed();
        connection.reset(xcb_connect(display.constData(), nullptr));
        // xcb_connect returns a non-null pointer even when it fails, so the error has to be asked
        // for separately.
        ASSERT_EQ(xcb_connection_has_error(connection.get()), 0);
        // This points into setup data owned by the connection: it must not be freed and is valid
        // only while the connection is open.
        screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    }
    // Also runs when SetUp skipped or failed half-way, hence the state checks and the tolerance of
    // a null connection. Clients go before the server: stopping Xvfb first would cut the probe's
    // display connection while it is still shutting down.
    void TearDown() override
    {
        connection.reset();
        // The probe ends when its input closes; the server when asked to.
        if (probe.state() != QProcess::NotRunning) {
            probe.closeWriteChannel();
            if (!probe.waitForFinished(30000))
                probe.kill();
            probe.waitForFinished();
        }
        if (xvfb.state() != QProcess::NotRunning) {
            xvfb.terminate();
            if (!xvfb.waitForFinished(30000))
                xvfb.kill();
            xvfb.waitForFinished();
        }
    }

    // Starts the probe and waits for its two windows: {page window, list window}.
    std::pair<xcb_window_t, xcb_window_t> startProbe()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // What the application gets from a user's session: no choice made for it.
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
        // Replaces whatever flags the caller's environment held, so the result does not depend on
        // the machine. Chromium's sandbox refuses to start for root, which is common in
        // containers.
        environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox"));
        probe.setProcessEnvironment(environment);
        // Errors go straight to the test's own error output, so standard output carries only what
        // the probe prints there for the parser below.
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QStringLiteral(QUELBO_BINARY_DIR "/tests/quelbo_display_probe"), {});
        if (!probe.waitForStarted())
            return {};
        QByteArray said;
        // An early exit of the probe ends the wait as well, so a crash at start does not cost the
        // full two minutes.
        const bool ready = QTest::qWaitFor([&] {
            said += probe.readAllStandardOutput();
            return said.contains('\n') || probe.state() == QProcess::NotRunning;
        }, 120000);
        // For example "ready 4194311 4194320\n" gives three words and two ids. Silence gives a
        // single empty word and falls into the failure branch, whose pair of zeros the caller can
        // tell from real windows.
        const QList<QByteArray> words = said.trimmed().split(' ');
        if (!ready || words.size() != 3 || words[0] != "ready")
            return {};
        return {xcb_window_t(words[1].toULongLong()), xcb_window_t(words[2].toULongLong())};
    }

    struct Attributes {
        xcb_visualid_t visual = 0;
        xcb_colormap_t colormap = 0;
        bool viewable = false;
    };
    Attributes attributesOf(xcb_window_t window) const
    {
        // Replies from xcb are allocated with malloc and belong to the caller, so free is the
        // deleter. A window destroyed in the meantime gives no reply and is reported as not
        // viewable.
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
            xcb_get_window_attributes_reply(connection.get(), xcb_get_window_attributes(connection.get(), window), nullptr),
            &std::free);
        if (!reply)
            return {};
        return {reply->visual, reply->colormap, reply->map_state == XCB_MAP_STATE_VIEWABLE};
    }
    QList<xcb_window_t> viewableTopLevels() const
    {
        // Only direct children of the root are listed. The fixture starts no window manager that
        // could wrap the probe's windows in frames, so they appear here under their own ids.
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), screen->root), nullptr), &std::free);
        QList<xcb_window_t> viewable;
        if (!tree)
            return viewable;
        // The array lies inside the reply, so the tree must stay alive throughout the loop.
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            if (attributesOf(children[i]).viewable)
                viewable.append(children[i]);
        return viewable;
    }

    QProcess xvfb, probe;
    QByteArray display;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection{nullptr, &xcb_disconnect};
    const xcb_screen_t *screen = nullptr;
};

// Screen captures and magnifiers read a screen with one visual and one
// colormap as it is; a window of another visual or colormap went through
// their per-colormap path and came out black.
TEST_F(DisplayOnX11Test, WindowsWithAPageAndPopupsOverThemKeepTheScreensVisualAndColormap)
{
    const auto [page, list] = startProbe();
    ASSERT_NE(page, 0u);
    ASSERT_NE(list, 0u);
    // Polled because the probe's line gives ids and says nothing of whether the windows are mapped
    // yet.
    QTRY_VERIFY_WITH_TIMEOUT(attributesOf(list).viewable, 30000);

    for (const xcb_window_t window : {page, list}) {
        const Attributes attributes = attributesOf(window);
        EXPECT_TRUE(attributes.viewable) << window;
        EXPECT_EQ(attributes.visual, screen->root_visual) << window;
        EXPECT_EQ(attributes.colormap, screen->default_colormap) << window;
    }
    const QList<xcb_window_t> shown = viewableTopLevels();
    EXPECT_TRUE(shown.contains(page));
    // Covers every viewable top-level window, so an extra one beside the two reported is held to
    // the screen's colormap too.
    for (const xcb_window_t window : shown)
        EXPECT_EQ(attributesOf(window).colormap, screen->default_colormap) << window;
}

} // namespace
