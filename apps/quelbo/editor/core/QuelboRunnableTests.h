#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

// Finds the pytest tests of a Python source by scanning its lines (no parse)
// and gives each test line the node identifier the test runner receives:
// the path relative to the project, "::" the test class, "::" the function.
namespace QuelboRunnableTests {

QMap<int, QString> runnableTestIDs(const QString &text, const QUrl &fileUrl, const QUrl &projectRoot);

} // namespace QuelboRunnableTests
