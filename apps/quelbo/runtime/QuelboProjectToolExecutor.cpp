/*
 * Runs refactoring and formatting tools on a private copy of the editor's text and returns the
 * rewritten text, leaving the edited file itself alone. The three transforms share one path on the
 * application's thread pool: check the toolchain, make a ScratchCopy, run the tool on it, test the
 * exit code, read the copy back. Rope, black and isort go through runModule, while ruff is tried
 * through the Helper first and then as a local executable. The scratch folder lives as long as its
 * ScratchCopy, so the text must be read before that object goes away.
 */
#include "QuelboProjectToolExecutor.h"

#include "QuelboToolchain.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"
#include "libs/platform/QuelboAtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace QuelboProjectToolExecutor {

namespace {

QString utf8OrEmpty(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error too, instead of being held
    // back for a next call: the lone byte 0xC3 gives the empty text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

Result<void> writeBuffer(const QString &path, const QString &text)
{
    if (auto written = QuelboAtomicFile::writeAtomically(path, text.toUtf8()); !written)
        return std::unexpected(QuelboProjectToolError::file(QStringLiteral("Could not write ") + path + QStringLiteral(": ")
                                                            + written.error()));
    return {};
}

Result<QString> readBuffer(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QuelboProjectToolError::file(QStringLiteral("Could not read ") + path + QStringLiteral(": ")
                                                            + file.errorString()));
    // Undecodable text is an error here, not an empty string as in utf8OrEmpty: the callers hand
    // the result back as the new buffer text, where an empty string would pass for an emptied
    // file.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return std::unexpected(QuelboProjectToolError::file(path + QStringLiteral(" is not UTF-8 text.")));
    return text;
}

// Standard error and standard output, the empty ones left out, or the fallback.
QString failureText(const QString &stderrText, const QString &stdoutText, const QString &fallback)
{
    // Standard error comes first: "E1" and "done" give two lines, E1 and then done, while two
    // empty texts give the fallback.
    QStringList parts;
    if (!stderrText.isEmpty())
        parts.append(stderrText);
    if (!stdoutText.isEmpty())
        parts.append(stdoutText);
    return parts.isEmpty() ? fallback : parts.join(QLatin1Char('\n'));
}

// A scratch folder with the buffer copy in it, removed when this goes away.
struct ScratchCopy {
    QString folder;
    QString file;
    ~ScratchCopy()
    {
        if (!folder.isEmpty())
            removeScratchDirectory(folder);
    }
};

// Fills the caller's object instead of returning one: the destructor deletes the folder, so
// destroying a second instance with the same path would remove it while the first still needs it.
Result<void> makeScratchCopy(ScratchCopy &copy, const QString &kind, const QString &editedFilePath, const QString &text)
{
    auto folder = makeScratchDirectory(kind);
    if (!folder)
        return std::unexpected(folder.error());
    // Set before the write, so that the caller's object removes the folder also when writeBuffer
    // fails.
    copy.folder = *folder;
    // The copy keeps the edited file's name, so /p/src/a.py becomes a.py inside the scratch
    // folder. An empty path, or one ending in a slash, has no file name and gets untitled.py.
    QString name = QFileInfo(editedFilePath).fileName();
    if (name.isEmpty())
        name = QStringLiteral("untitled.py");
    copy.file = copy.folder + QLatin1Char('/') + name;
    return writeBuffer(copy.file, text);
}

} // namespace

bool helperIsUsable(QuelboHelperClient &helper)
{
    // A status without the authenticated field counts as not usable.
    const auto status = helper.status();
    return status && status->ok && status->authenticated.value_or(false);
}

Result<QString> makeScratchDirectory(const QString &kind)
{
    // mkdir fails when the name is already taken, so an existing folder is reported as an error
    // and not adopted; the fresh UUID makes such a clash unlikely.
    const QString path = QDir::tempPath() + QStringLiteral("/Quelbo-") + kind + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Private from the start: the copy holds the user's code.
    if (!QDir().mkpath(QDir::tempPath()) || ::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        return std::unexpected(QuelboProjectToolError::file(QStringLiteral("Could not create ") + path + QStringLiteral(": ")
                                                            + QString::fromLocal8Bit(std::strerror(errno))));
    return path;
}

void removeScratchDirectory(const QString &path)
{
    // An empty QDir path stands for the current directory, so without this check an empty argument
    // would delete the process's working folder.
    if (!path.isEmpty())
        QDir(path).removeRecursively();
}

Result<ProcessOutput> runTool(const QString &executablePath, const QStringList &arguments,
                              const QString &workingDirectory)
{
    auto output = QuelboBoundedProcessRunner::run(executablePath, arguments, workingDirectory, std::nullopt, 30);
    if (!output)
        return std::unexpected(QuelboProjectToolError::process(output.error()));
    // A nonzero exit code is an ordinary result here; only a failure of the runner itself becomes
    // an error, so callers must test exitCode themselves.
    return ProcessOutput{output->exitCode, utf8OrEmpty(output->stdoutBytes), utf8OrEmpty(output->stderrBytes)};
}

QuelboProjectToolError unavailableError(QuelboToolchainCapability capability)
{
    return {QuelboProjectToolErrorCode::toolUnavailable, 1, QuelboToolchain::unavailableMessage(capability), {}, {}, {}};
}

QFuture<Result<TransformResult>> extractWithRope(const QString &text, int selectionStart, int selectionLength,
                                                 const QString &filePath, bool extractsMethod, const QString &newName)
{
    return QtConcurrent::run(QuelboApplicationThreadPool::current(), [=]() -> Result<TransformResult> {
        if (!QuelboToolchain::isAvailable(QuelboToolchainCapability::refactor))
            return std::unexpected(unavailableError(QuelboToolchainCapability::refactor));
        // Lives until the lambda returns, so the folder outlasts the module run and the read back,
        // and is removed on the error returns as well.
        ScratchCopy copy;
        if (auto made = makeScratchCopy(copy, QStringLiteral("refactor"), filePath, text); !made)
            return std::unexpected(made.error());
        // The script gets start and end, not start and length: start 10 with length 5 passes 10
        // and 15. The sum is made in 64 bits because 2147483000 + 1000 exceeds the largest 32-bit
        // int, 2147483647.
        const QStringList arguments{extractsMethod ? QStringLiteral("method") : QStringLiteral("variable"), newName,
                                    QString::number(selectionStart),
                                    QString::number(qint64(selectionStart) + selectionLength), copy.file};
        auto run = runModule(QStringLiteral("quelbo_rope_refactor"), arguments, copy.folder, false);
        if (!run)
            return std::unexpected(run.error());
        if (run->exitCode != 0)
            return std::unexpected(QuelboProjectToolError{
                QuelboProjectToolErrorCode::ropeFailed, run->exitCode,
                failureText(run->stderrText, run->stdoutText, QStringLiteral("Rope could not extract the selected code.")),
                {}, {}, {}});
        // The result is taken from the copy, which the script is expected to rewrite in place; its
        // printed output serves only as error text.
        auto rewritten = readBuffer(copy.file);
        if (!rewritten)
            return std::unexpected(rewritten.error());
        return TransformResult{*rewritten, QStringLiteral("bundled Rope")};
    });
}

QFuture<Result<TransformResult>> transformWithRuff(QuelboHelperClient &helper, const QString &text, const QString &filePath,
                                                   const QString &projectPath, bool organizesImports,
                                                   const std::optional<QString> &customInterpreterPath)
{
    // Capturing the reference with [=] would copy the client itself, so a pointer is captured
    // instead. The client must therefore outlive the work behind the returned future.
    QuelboHelperClient *client = &helper;
    return QtConcurrent::run(QuelboApplicationThreadPool::current(), [=]() -> Result<TransformResult> {
        // Checked first, also when the Helper would do the work.
        const auto ruff = QuelboToolchain::executablePath(QStringLiteral("ruff"));
        if (!ruff)
            return std::unexpected(unavailableError(organizesImports ? QuelboToolchainCapability::imports
                                                                     : QuelboToolchainCapability::format));
        ScratchCopy copy;
        if (auto made = makeScratchCopy(copy, QStringLiteral("format"), filePath, text); !made)
            return std::unexpected(made.error());

        // The Helper gets the path of the scratch copy, so the new text comes back through that
        // file and not through the task's result.
        if (helperIsUsable(*client)) {
            const QString task = organizesImports ? QStringLiteral("ruff") : QStringLiteral("ruffFormat");
            const QStringList arguments = organizesImports
                ? QStringList{QStringLiteral("--select"), QStringLiteral("I"), QStringLiteral("--fix"), copy.file}
                : QStringList{copy.file};
            auto result = client->runs().runProjectTask(task, QUrl::fromLocalFile(projectPath), arguments, false,
                                                        customInterpreterPath);
            if (result && result->ok) {
                // A copy that cannot be read back is not returned as an error: control drops to
                // the local run below, which works on the same copy.
                if (auto rewritten = readBuffer(copy.file))
                    return TransformResult{*rewritten, QStringLiteral("project Ruff")};
            }
            // Any failure of the Helper's attempt falls back to the local ruff.
        }

        const QStringList arguments = organizesImports
            ? QStringList{QStringLiteral("check"), QStringLiteral("--select"), QStringLiteral("I"), QStringLiteral("--fix"),
                          copy.file}
            : QStringList{QStringLiteral("format"), copy.file};
        auto run = runTool(*ruff, arguments, projectPath);
        if (!run)
            return std::unexpected(run.error());
        if (run->exitCode != 0)
            return std::unexpected(QuelboProjectToolError{
                QuelboProjectToolErrorCode::ruffFailed, run->exitCode,
                failureText(run->stderrText, run->stdoutText, QStringLiteral("Ruff could not transform the current buffer.")),
                {}, {}, {}});
        auto rewritten = readBuffer(copy.file);
        if (!rewritten)
            return std::unexpected(rewritten.error());
        return TransformResult{*rewritten, QStringLiteral("bundled Ruff")};
    });
}

QFuture<Result<TransformResult>> formatWithToolchain(const QString &text, const QString &filePath,
                                                     const QString &projectPath, bool organizesImports)
{
    return QtConcurrent::run(QuelboApplicationThreadPool::current(), [=]() -> Result<TransformResult> {
        // Sorting imports and formatting are separate capabilities, so each is checked for itself
        // and named in its own error.
        const auto capability = organizesImports ? QuelboToolchainCapability::imports : QuelboToolchainCapability::format;
        if (!QuelboToolchain::isAvailable(capability))
            return std::unexpected(unavailableError(capability));
        ScratchCopy copy;
        if (auto made = makeScratchCopy(copy, QStringLiteral("format"), filePath, text); !made)
            return std::unexpected(made.error());
        // Run in the project folder so that its own settings
        // (pyproject.toml, setup.cfg) apply to the copy; the copy lies outside
        // it, so the settings are named explicitly.
        QStringList arguments;
        const QString module = organizesImports ? QStringLiteral("isort") : QStringLiteral("black");
        const QString pyproject = projectPath + QStringLiteral("/pyproject.toml");
        if (organizesImports) {
            arguments = {QStringLiteral("--quiet"), QStringLiteral("--settings-path"), projectPath, copy.file};
        } else {
            arguments = {QStringLiteral("--quiet")};
            // Black refuses a --config file that does not exist, so the option is left out when
            // the project has none; isort above is given the folder and looks for its settings
            // there.
            if (QFileInfo(pyproject).isFile())
                arguments += {QStringLiteral("--config"), pyproject};
            arguments.append(copy.file);
        }
        auto run = runModule(module, arguments, projectPath, false);
        if (!run)
            return std::unexpected(run.error());
        // On a nonzero exit the copy is not read back, so the caller gets the tool's message and
        // no partly changed text.
        if (run->exitCode != 0)
            return std::unexpected(QuelboProjectToolError{
                QuelboProjectToolErrorCode::formatterFailed, run->exitCode,
                failureText(run->stderrText, run->stdoutText,
                            organizesImports ? QStringLiteral("isort could not sort the imports of the current buffer.")
                                             : QStringLiteral("Black could not format the current buffer.")),
                {}, {}, {}});
        auto rewritten = readBuffer(copy.file);
        if (!rewritten)
            return std::unexpected(rewritten.error());
        return TransformResult{*rewritten, organizesImports ? QStringLiteral("bundled isort") : QStringLiteral("bundled Black")};
    });
}

} // namespace QuelboProjectToolExecutor
