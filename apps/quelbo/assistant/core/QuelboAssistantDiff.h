#pragma once

#include "QuelboAssistantEditProposal.h"

#include <QList>
#include <QString>

#include <optional>

// The review text of a proposal: one changed span found by the common prefix
// and suffix of lines (not a minimal diff), with three lines of context.
namespace QuelboAssistantDiff {

struct Summary {
    QString text;
    int removedLines = 0;
    int addedLines = 0;
    bool operator==(const Summary &) const = default;
};

Summary summary(const QuelboAssistantEditProposal &proposal);

// What the review of a batch shows: its title ("Review AI Edit" for one
// proposal, "Review AI Project Edits" for more), the counts line, and the
// summaries' texts separated by a blank line.
struct Review {
    QString title;
    QString informativeText;
    QString text;
    bool operator==(const Review &) const = default;
};

// None for an empty batch: there is nothing to review.
std::optional<Review> review(const QList<QuelboAssistantEditProposal> &proposals);

} // namespace QuelboAssistantDiff
