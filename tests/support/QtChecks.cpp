#include "QtChecks.h"

#include <QFile>
#include <QObject>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

std::vector<QtCheckFailure> parseQtCheckFailures(const std::string &log)
{
    // An incident is "FAIL!  : Object::function() message", its further
    // lines indented, the last of them "   Loc: [file(line)]".
    static const std::regex incident(R"(^(FAIL!|XPASS) +: \S*?\(\) ?(.*)$)");
    static const std::regex location(R"(^\s+Loc: \[(.*)\((\d+)\)\]$)");
    std::vector<QtCheckFailure> failures;
    bool inFailure = false;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, incident)) {
            failures.push_back({match[2].str(), {}, 0});
            inFailure = true;
        } else if (inFailure && !line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            if (std::regex_match(line, match, location)) {
                failures.back().file = match[1].str();
                failures.back().line = std::stoi(match[2].str());
            } else {
                failures.back().message += '\n' + line;
            }
        } else {
            inFailure = false;
        }
    }
    return failures;
}

QtCheckListener *QtCheckListener::install(const char *programName)
{
    auto *listener = new QtCheckListener;
    if (!listener->log_.open()) {
        std::fprintf(stderr, "Cannot make the log file for Qt checks: %s\n", qPrintable(listener->log_.errorString()));
        std::exit(1);
    }
    // QTest writes through its own handle; this one only keeps the name.
    listener->log_.close();
    static QByteArray program = programName;
    static QByteArray target = QFile::encodeName(listener->log_.fileName()) + ",txt";
    static QByteArray option = "-o";
    static char *arguments[] = {program.data(), option.data(), target.data()};
    static QObject checks;
    // QTest's log would also take every qDebug and qWarning: they keep going
    // where they went before.
    const QtMessageHandler before = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(before);
    QTest::qInit(&checks, 3, arguments);
    qInstallMessageHandler(before);
    // Set for the processes tests start, which are not QTest's.
    qunsetenv("QT_QTESTLIB_RUNNING");
    listener->unread(); // QTest's heading
    ::testing::UnitTest::GetInstance()->listeners().Append(listener);
    return listener;
}

std::string QtCheckListener::unread()
{
    QFile file(log_.fileName());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(read_))
        return {};
    const QByteArray text = file.readAll();
    read_ += text.size();
    return text.toStdString();
}

void QtCheckListener::OnTestStart(const ::testing::TestInfo &)
{
    stray_ += unread();
}

void QtCheckListener::OnTestEnd(const ::testing::TestInfo &)
{
    // Runs before GoogleTest's printer (end events go to the listeners in
    // reverse order), so the test is reported failed with these messages.
    for (const QtCheckFailure &failure : parseQtCheckFailures(unread())) {
        if (failure.file.empty())
            ADD_FAILURE() << failure.message;
        else
            ADD_FAILURE_AT(failure.file.c_str(), failure.line) << failure.message;
    }
}

bool QtCheckListener::finish()
{
    stray_ += unread();
    QTest::qCleanup();
    const auto failures = parseQtCheckFailures(stray_);
    for (const QtCheckFailure &failure : failures)
        std::fprintf(stderr, "%s:%d: A Qt check failed outside any test: %s\n", failure.file.c_str(), failure.line,
                     failure.message.c_str());
    return failures.empty();
}
