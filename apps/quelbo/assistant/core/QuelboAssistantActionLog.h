#pragma once

#include "QuelboAssistantEditProposal.h"

// The local audit file of approved AI edits, "AssistantActions.jsonl" in the
// application folder: one JSON line per written file, only appended, holding
// metadata and never file contents.
namespace QuelboAssistantActionLog {

// Never fails to its caller: a failure becomes one system-log line.
void recordApprovedEdit(const QuelboAssistantEditProposal &proposal);

// Where the failure lines go; ::syslog unless a test captures them.
using SystemLogWriter = void (*)(int priority, const char *format, const char *message);
void setSystemLogWriter(SystemLogWriter writer); // nullptr restores ::syslog

} // namespace QuelboAssistantActionLog
