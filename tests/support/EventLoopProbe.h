#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// A timer on the main thread ticking every few milliseconds: the widest gap
// between its ticks is the longest the window could not answer while the
// probe lived.
class EventLoopProbe {
public:
    EventLoopProbe()
    {
        sinceTick_.start();
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            widest_ = std::max(widest_, sinceTick_.elapsed());
            sinceTick_.restart();
        });
        timer_.start();
    }
    qint64 widestGapMs() const { return std::max(widest_, sinceTick_.elapsed()); }

private:
    QElapsedTimer sinceTick_;
    qint64 widest_ = 0;
    QTimer timer_;
};

// A JSON document of about `size` characters on one line, as minified data files are.
inline QByteArray oneLineJson(qsizetype size)
{
    QByteArray text = "[";
    for (int i = 0; text.size() < size; ++i)
        text += "{\"id\":" + QByteArray::number(i) + ",\"name\":\"item " + QByteArray::number(i)
                + "\",\"tags\":[\"a\",\"b\"],\"nested\":{\"x\":[1,2,3]}},";
    text.chop(1);
    return text + ']';
}
