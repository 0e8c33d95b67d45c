#pragma once

#include "QuelboAssistantEditProposal.h"

// The local audit file of approved AI edits, "AssistantActions.jsonl" in the
// application folder: one JSON line per written file, only appended, holding
// metadata and never file contents.
namespace QuelboAssistantActionLog {

// Never fails to its caller: a failure becomes one error line of the
// assistant's log category.
void recordApprovedEdit(const QuelboAssistantEditProposal &proposal);

} // namespace QuelboAssistantActionLog
