#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Which files of a project the assistant may list, read, search or change:
// only files strictly inside the project (links resolved), never inside a
// blocked folder such as .git, .venv or build, never a secret file such as
// .env or a key. An empty URL is refused.
bool isAssistantPathAllowed(const QUrl &fileURL, const QUrl &projectURL);

// The file's path relative to the project folder, links resolved; none when
// it does not lie below the folder (also for the folder itself).
std::optional<QString> assistantRelativePath(const QUrl &fileURL, const QUrl &projectURL);
