#pragma once

#include <QString>

#include <optional>

// The one line a failed operation leaves in the log: what ran, its exit
// status when it had one, and the first line of what it said. The log goes
// out with the user's feedback, so whatever a URL carries before its host
// (a user name and password, a token) never reaches it.
namespace QuelboFailureLine {

// "<what> failed (exit status N): <line>"; the status and the line are left
// out when absent or empty. The line is the first that starts by saying it
// is an error ("error:", "fatal:", "ERROR:", "Error response"), else the
// first that says anything: a tool often tells what it did before what went
// wrong (pip's "Collecting x").
QString text(const QString &what, std::optional<int> exitStatus, const QString &error);

// The text with the user information of every URL in it removed
// ("https://me:pw@host/x" becomes "https://host/x"), and the value after a
// bearer or basic authorization word replaced by "***".
QString withoutCredentials(const QString &text);

} // namespace QuelboFailureLine
