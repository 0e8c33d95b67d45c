#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

// Points HOME and every XDG_* folder at a fresh temporary folder for the life
// of the object and puts the old values back afterwards.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return dir_.path(); }
    QString dataHome() const;    // $XDG_DATA_HOME
    QString configHome() const;  // $XDG_CONFIG_HOME
    QString cacheHome() const;   // $XDG_CACHE_HOME
    QString runtimeDir() const;  // $XDG_RUNTIME_DIR (mode 0700)
    // ~/.local/share/Quelbo, as QStandardPaths::AppDataLocation gives it.
    QString appSupport() const;

private:
    QTemporaryDir dir_;
    std::map<QByteArray, std::optional<QByteArray>> saved_;
};

// A fixture whose every test runs with a temporary home.
class TempHomeTest : public ::testing::Test {
protected:
    TempHome home;
};
