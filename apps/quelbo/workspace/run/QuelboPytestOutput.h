#pragma once

#include "apps/quelbo/workspace/model/QuelboTestCaseResult.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Reading pytest's verbose text output ("-vv --tb=short --durations=10").
namespace QuelboPytestOutput {

// One result per line that carries a status word after a node id, in line
// order, with durations from the durations report and, for failures and
// errors, the line found in the traceback sections.
QList<QuelboTestCaseResult> parsePytestOutput(const QString &text);

// File path -> first location line seen for it; "path::Section" (and, for a
// section "Class.test", "path::Class::test") -> the last location line of
// that traceback section.
// The error lines ("E   assert 1 == 2" and the diff below it) of each
// failure section, keyed by the section's name ("TestUser.test_name[1]").
QHash<QString, QString> pytestFailureMessages(const QString &text);
QHash<QString, qint64> pytestFailureLocations(const QString &text);

// The text cut at every newline character ("\r\n", "\r", "\n" and the other
// Unicode line ends).
QStringList lines(const QString &text);

// The 1-based line where a test's node id ("tests/test_x.py::TestUser::
// test_name[1]") defines it in the file's source: each class in turn, then
// the function, parameters set aside. None when the source does not hold it.
std::optional<qint64> definitionLine(const QString &source, const QString &nodeID);

} // namespace QuelboPytestOutput
