#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <expected>
#include <memory>

class QProcess;

// A Docker engine of the test's own: dockerd on a socket in a temporary
// folder, with its own data and exec roots, the vfs storage driver, no
// iptables and no bridge, and one image imported from a static busybox.
// Containers the test makes run with `--network none`. Everything it made
// goes when it is destroyed: its containers, its daemon and the daemon's
// containerd, and the folder. It needs root and Debian's docker.io and
// busybox-static; where it cannot start, reason() says why.
class TestDockerEngine {
public:
    TestDockerEngine();
    ~TestDockerEngine();
    TestDockerEngine(const TestDockerEngine &) = delete;
    TestDockerEngine &operator=(const TestDockerEngine &) = delete;

    bool ready() const { return reason_.isEmpty(); }
    QString reason() const { return reason_; }

    // What a client needs to talk to this engine and nothing else: DOCKER_HOST,
    // a DOCKER_CONFIG of its own, and a PATH whose docker is the engine's client.
    QMap<QString, QString> clientEnvironment() const;
    QString host() const;
    // The image every container of the test runs ("sh", "sleep", "echo" and "true" are in it).
    static QString image() { return QStringLiteral("quelbo-test-busybox:1"); }

    // Runs the engine's client with these arguments; its trimmed output, or its error text.
    std::expected<QString, QString> docker(const QStringList &arguments) const;
    // Every container of the engine goes, running or not, with its volumes.
    void removeAllContainers() const;
    // A container that sleeps until it is stopped; its whole ID.
    std::expected<QString, QString> runSleeping(const QString &name) const;

private:
    bool start();
    void stop();

    QTemporaryDir folder_;
    std::unique_ptr<QProcess> daemon_;
    QString client_;
    QString reason_;
};

// A fixture whose suite shares one engine: started before its first test,
// ended after its last, whatever the tests did. Its tests skip, saying why,
// where the engine could not start.
template <class Base>
class TestDockerEngineSuite : public Base {
public:
    static void SetUpTestSuite() { engine_ = new TestDockerEngine; }
    static void TearDownTestSuite()
    {
        delete engine_;
        engine_ = nullptr;
    }

protected:
    void SetUp() override
    {
        Base::SetUp();
        if (!engine_->ready())
            GTEST_SKIP() << engine_->reason().toStdString();
    }
    void TearDown() override
    {
        // Each test starts from an engine with no containers.
        if (engine_ && engine_->ready())
            engine_->removeAllContainers();
        Base::TearDown();
    }
    static TestDockerEngine &engine() { return *engine_; }

private:
    static inline TestDockerEngine *engine_ = nullptr;
};
