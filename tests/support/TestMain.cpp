// The GoogleTest main of every suite: a QApplication on the offscreen
// platform, so widgets, timers and queued calls work inside tests.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace {

// QVERIFY, QCOMPARE and the QTRY_ waits report to QTest's own result, which
// GoogleTest never reads: a failing check returns from the test, which then
// passes. This listener turns the first such failure into a failed run,
// naming the test it happened in (QTest's failed flag is never reset outside
// its own runner, so later tests are not blamed).
class QtCheckListener final : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        if (failedTest.empty() && QTest::currentTestFailed()) {
            failedTest = std::string(info.test_suite_name()) + "." + info.name();
            std::fprintf(stderr, "A Qt check (QVERIFY, QCOMPARE or a QTRY_ wait) failed in %s\n", failedTest.c_str());
        }
    }
    std::string failedTest;
};

} // namespace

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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelbo"));
    QApplication::setOrganizationName(QString());
    ::testing::InitGoogleTest(&argc, argv);
    auto *qtChecks = new QtCheckListener;
    ::testing::UnitTest::GetInstance()->listeners().Append(qtChecks);
    int result = RUN_ALL_TESTS();
    if (!qtChecks->failedTest.empty())
        result = 1;
    if (hasPrivateTemp)
        QDir(QString::fromLocal8Bit(privateTemp)).removeRecursively();
    return result;
}
