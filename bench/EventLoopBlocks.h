#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

// Turns the event loop until `done`, starting with `act`, and gives the
// longest gap between two turns in milliseconds. What `act` does at once
// counts as one block unless `actIsABlock` is false.
inline double longestBlockUntil(const std::function<void()> &act, const std::function<bool()> &done, bool actIsABlock = true)
{
    QEventLoop loop;
    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTurn.nsecsElapsed());
        sinceTurn.restart();
        if (done())
            loop.quit();
    });
    sinceTurn.start();
    probe.start();
    act();
    if (actIsABlock)
        longest = std::max(longest, sinceTurn.nsecsElapsed());
    sinceTurn.restart();
    loop.exec();
    return double(longest) / 1e6;
}

// A timer on the main thread ticking every 5 ms: the widest gap between its
// ticks is the longest time the window could not answer.
struct MainThreadWatchdog {
    QElapsedTimer sinceTick;
    qint64 widestGap = 0;
    QTimer timer;

    MainThreadWatchdog()
    {
        sinceTick.start();
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            widestGap = std::max(widestGap, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        timer.start();
    }
    double widestGapSeconds() { return double(std::max(widestGap, sinceTick.nsecsElapsed())) / 1e9; }
};
