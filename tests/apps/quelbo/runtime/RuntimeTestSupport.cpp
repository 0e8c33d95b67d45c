/*
 * Starts the process's one shared interpreter on first use, after pointing QUELBO_RESOURCES at the
 * build's share folder unless the environment already sets it.
 */
#include "RuntimeTestSupport.h"

QuelboEmbeddedPython &startedRuntime()
{
    QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
    if (!runner.isInitialized()) {
        if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
            qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
        runner.initializePython();
    }
    EXPECT_TRUE(runner.isInitialized()) << "the embedded interpreter did not start";
    return runner;
}
