#pragma once

#include <QString>

// What part of a growing output text a view has taken in: its length and
// its first and last characters. Telling an append from a replacement then
// costs a comparison of the two ends, never of the whole text.
class QuelboOutputMirror {
public:
    enum class Change { none, appended, replaced };

    // How `output` relates to what was taken in: the same, the same with
    // text after it, or something else (cleared, replaced, cut at the front).
    Change compare(const QString &output) const;
    // Records that the first `size` characters of `output` are taken in.
    void remember(const QString &output, qsizetype size);
    void clear();
    qsizetype size() const { return size_; }
    // The last characters taken in (at most `edge`).
    const QString &tail() const { return tail_; }

    static constexpr qsizetype edge = 64;

private:
    qsizetype size_ = 0;
    QString head_;
    QString tail_;
};
