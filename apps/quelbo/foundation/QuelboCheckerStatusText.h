#pragma once

#include <QString>

#include <chrono>
#include <optional>

// What the window says while the checker (the project's language server)
// works, each with the seconds it has taken so far, so that a wait of many
// seconds on a big project is seen to be one.
namespace QuelboCheckerStatusText {

// " 8 s", " 1 min 5 s"; nothing below a second.
QString elapsed(std::chrono::milliseconds taken);

// The status bar while the server starts, reads the project or checks a
// file: "Analysing project… 8 s".
QString analysing(std::chrono::milliseconds taken);

// Where the user asked, while the answer is awaited: "Searching for
// references… 3 s", else "Waiting for the checker… 3 s", with a second
// paragraph saying why when the server analyses the project.
QString waiting(const QString &feature, std::chrono::milliseconds taken, bool analysing);

// The Diagnostics tab while a saved file is checked: "Checking app.py… 4 s".
QString checking(const QString &fileName, std::chrono::milliseconds taken);

// The Diagnostics tab while the open file has changes its last check did
// not see: "app.py · checked at last save".
QString checkedAtLastSave(const QString &fileName);

} // namespace QuelboCheckerStatusText
