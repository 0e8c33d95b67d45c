/*
 * Recognises growth of a text from its remembered ends alone, so compare() relies on remember()
 * having recorded what was last taken in.
 */
#include "QuelboOutputMirror.h"

#include <algorithm>

QuelboOutputMirror::Change QuelboOutputMirror::compare(const QString &output) const
{
    const QStringView view(output);
    // With 100 characters taken in, the tail is sought at 36 to 99, its old place.
    if (output.size() < size_ || view.left(head_.size()) != head_ || view.mid(size_ - tail_.size(), tail_.size()) != tail_)
        return Change::replaced;
    return output.size() == size_ ? Change::none : Change::appended;
}

void QuelboOutputMirror::remember(const QString &output, qsizetype size)
{
    size_ = size;
    const qsizetype kept = std::min(size, edge);
    head_ = output.left(kept);
    tail_ = output.mid(size - kept, kept);
}

void QuelboOutputMirror::clear()
{
    size_ = 0;
    head_.clear();
    tail_.clear();
}
