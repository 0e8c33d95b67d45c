#pragma once

#include "QuelboAssistantEditProposal.h"

#include <QString>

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

} // namespace QuelboAssistantDiff
