// The GoogleTest main of every suite: a QApplication on the offscreen
// platform, so widgets, timers and queued calls work inside tests.
#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include "QtChecks.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboLog.h"

#include <cstdlib>

#include <sys/stat.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").isEmpty())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    // Each test process has a temporary folder of its own, so tests running
    // side by side never meet there, and what one leaves goes with it.
    const QByteArray base = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
    QByteArray privateTemp = base + "/quelbo-test-XXXXXX";
    const bool hasPrivateTemp = ::mkdtemp(privateTemp.data()) != nullptr;
    if (hasPrivateTemp) {
        // Passable by others, as /tmp is (a test lets another user reach a
        // socket inside); what lies in it keeps its own modes.
        ::chmod(privateTemp.constData(), 0711);
        qputenv("TMPDIR", privateTemp);
    }
    // Log lines take the application's way: through the message handler.
    QuelboLog::installMessageHandler();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelbo"));
    QApplication::setOrganizationName(QString());
    const QuelboApplicationThreadPool threadPool;
    ::testing::InitGoogleTest(&argc, argv);
    QtCheckListener *qtChecks = QtCheckListener::install(argv[0]);
    int result = RUN_ALL_TESTS();
    if (!qtChecks->finish())
        result = 1;
    if (hasPrivateTemp)
        QDir(QString::fromLocal8Bit(privateTemp)).removeRecursively();
    return result;
}
