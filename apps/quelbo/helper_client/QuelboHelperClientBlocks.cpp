#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"
#include "libs/utilities/QuelboJson.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Characters past which an output buffer takes the cap's whole room.
constexpr qsizetype kReserveFrom = 262'144;

// UTF-8 size of a UTF-16 text, counted without encoding it.
qint64 utf8Size(const QString &text)
{
    qint64 size = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80)
            size += 1;
        else if (c < 0x800)
            size += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            size += 4;
            ++i;
        } else
            size += 3; // BMP character, or a lone surrogate written as U+FFFD
    }
    return size;
}

} // namespace

QJsonObject QuelboHelperClient::runRequestBody(const QString &code, const QString &projectPath,
                                                       const std::optional<QString> &filename,
                                                       const std::optional<QuelboRunRequestConfiguration> &configuration,
                                                       bool includesEntryPoint,
                                                       const std::optional<QString> &customInterpreterPath)
{
    QuelboJson::Writer body;
    body.set("code", code).set("projectPath", projectPath).set("filename", filename);
    if (configuration) {
        body.set("arguments", configuration->arguments)
            .set("workingDirectoryPath", configuration->workingDirectoryPath)
            .set("environmentVariables", configuration->environmentVariables);
        if (includesEntryPoint)
            body.set("scriptRelativePath", configuration->scriptRelativePath).set("moduleName", configuration->moduleName);
    }
    body.set("customInterpreterPath", customInterpreterPath);
    return body.object();
}

QJsonObject QuelboHelperClient::awsRequestBody(const std::optional<QString> &profile,
                                                       const std::optional<QString> &region)
{
    return QuelboJson::Writer().set("profile", profile).set("region", region).object();
}

std::optional<QString> QuelboHelperClient::decodedBase64Text(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    auto bytes = QuelboHelperFamilySupport::strictBase64(value.toString());
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

void QuelboHelperClient::appendTrimmedOutput(const QString &chunk, QuelboTrimmedOutput &buffer)
{
    if (chunk.isEmpty())
        return;
    using Mark = QuelboTrimmedOutput::Mark;
    auto &marks = buffer.marks;
    const Mark &origin = buffer.origin;
    if (marks.isEmpty())
        marks.append(origin); // text set directly counts as one chunk
    // A chunk that completes a surrogate pair the last one began: the pair is
    // one 4-byte character, not two lone halves, and its chunk starts with it.
    const bool joinsPair = !buffer.text.isEmpty() && buffer.text.back().isHighSurrogate() && chunk.front().isLowSurrogate();
    const qint64 join = joinsPair ? 1 : 0;
    marks.append({origin.offset + buffer.text.size() - join, origin.utf8Offset + buffer.utf8Size - 3 * join});
    // Grown by doubling, a long output would be copied into fresh memory
    // again and again, each time in one turn of the main thread. Past a
    // small size it takes the cap's room at once: a character is at least a
    // byte, so the cap in bytes bounds the characters held between trims
    // (a trim frees room at the front that later appends move into). An
    // empty buffer shares the chunk instead.
    // The room a trim freed at the front counts too: the text moves back
    // into it in place, where fresh memory would be faulted in page by page.
    const qsizetype needed = buffer.text.size() + chunk.size();
    const qsizetype room = buffer.text.capacity() + buffer.text.data_ptr().freeSpaceAtBegin();
    if (!buffer.text.isEmpty() && needed > room && needed > kReserveFrom)
        // Room for the cap and a chunk above it, of any size a read brings,
        // before the first trim frees the front.
        buffer.text.reserve(std::max<qsizetype>(needed, outputCapBytes + std::max<qsizetype>(chunk.size(), kReserveFrom)));
    buffer.text.append(chunk);
    buffer.utf8Size += utf8Size(chunk) - 2 * join;
    if (buffer.utf8Size <= outputCapBytes)
        return;
    // Keep the newest characters, never splitting one, and never more than
    // half the cap in bytes, so the next trim waits for the next crossing
    // (at a byte or more per character, that keeps at most
    // outputKeptCharacters). The cut is the first character boundary with at
    // most that much after it: found from the last chunk that starts before
    // it, then walked within that chunk.
    static_assert(outputKeptCharacters >= outputCapBytes / 2);
    const qint64 cutBytes = buffer.utf8Size - outputCapBytes / 2;
    const auto after = std::upper_bound(marks.cbegin(), marks.cend(), origin.utf8Offset + cutBytes,
                                         [](qint64 utf8Offset, const Mark &mark) { return utf8Offset < mark.utf8Offset; });
    const Mark &from = *std::prev(after);
    const QChar *text = buffer.text.constData();
    const qsizetype size = buffer.text.size();
    qsizetype start = from.offset - origin.offset;
    qint64 bytes = from.utf8Offset - origin.utf8Offset;
    while (start < size && bytes < cutBytes) {
        const char16_t c = text[start].unicode();
        if (QChar::isHighSurrogate(c) && start + 1 < size && text[start + 1].isLowSurrogate()) {
            bytes += 4;
            start += 2;
        } else {
            bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
            ++start;
        }
    }
    if (start > 0 && start < size && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate()) {
        bytes += 3; // text set directly began inside a pair: its lone half goes too
        ++start;
    }
    // In place: dropping a string's front only moves where it starts, and the
    // notice goes into the room that leaves, so a trim neither allocates nor
    // copies what it keeps (fresh megabytes cost the main thread page faults).
    buffer.text.remove(0, start);
    buffer.text.prepend(outputDroppedNotice);
    const Mark kept{origin.offset + start, origin.utf8Offset + bytes};
    const qint64 noticeBytes = utf8Size(outputDroppedNotice);
    marks.remove(0, std::partition_point(marks.cbegin(), marks.cend(), [&](const Mark &mark) {
                        return mark.offset <= kept.offset;
                    }) - marks.cbegin());
    buffer.origin = {kept.offset - outputDroppedNotice.size(), kept.utf8Offset - noticeBytes};
    marks.prepend(kept);
    marks.prepend(buffer.origin);
    buffer.utf8Size = noticeBytes + buffer.utf8Size - bytes;
}

std::optional<qint32> QuelboHelperClient::terminalExitStatus(const QByteArray &output, const QString &endMarker)
{
    const QString text = QString::fromUtf8(output);
    const qsizetype at = text.lastIndexOf(endMarker);
    if (at < 0)
        return std::nullopt;
    qsizetype end = at + endMarker.size();
    while (end < text.size() && (text.at(end).isNumber() || text.at(end) == QLatin1Char('-')))
        ++end;
    const QString run = text.mid(at + endMarker.size(), end - at - endMarker.size());
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+")));
    if (run.isEmpty() || !decimal.match(run).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = run.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return qint32(value);
}

std::optional<QByteArray> QuelboHelperClient::terminalBase64Payload(const QByteArray &output,
                                                                            const QString &beginMarker,
                                                                            const QString &endMarker)
{
    const QString text = QString::fromUtf8(output);
    const qsizetype end = text.lastIndexOf(endMarker);
    if (end < 0)
        return std::nullopt;
    const qsizetype begin = QStringView(text).left(end).lastIndexOf(beginMarker);
    if (begin < 0)
        return std::nullopt;
    QString payload;
    for (QChar c : QStringView(text).mid(begin + beginMarker.size(), end - begin - beginMarker.size())) {
        if (!c.isSpace())
            payload.append(c);
    }
    return QuelboHelperFamilySupport::strictBase64(payload);
}

QList<QuelboHelperClient::GitChange> QuelboHelperClient::parseGitStatusEntries(const QByteArray &output)
{
    QList<QString> fields;
    for (const QByteArray &field : output.split('\0')) {
        if (!field.isEmpty())
            fields.append(QString::fromUtf8(field));
    }
    QList<GitChange> changes;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString &field = fields[i];
        if (field.size() < 4)
            continue;
        GitChange change{field.left(2), field.mid(3), std::nullopt};
        // git writes a rename or copy as "R  NEW" followed by the field "OLD".
        if ((change.status.contains(QLatin1Char('R')) || change.status.contains(QLatin1Char('C'))) && i + 1 < fields.size())
            change.originalPath = fields[++i];
        changes.append(change);
    }
    return changes;
}

QuelboHelperClient::Result<void> QuelboHelperClient::checkGCloudStatusCode(qint64 statusCode)
{
    if (statusCode == 200)
        return {};
    if (statusCode == 401)
        return std::unexpected(Error::unauthorized());
    if (statusCode == 404)
        return std::unexpected(Error::make(
            QuelboExternalHelperErrorCode::gcloudFailed,
            QStringLiteral("GCP Services requires Quelbo Helper 0.3.2 or later. Update the Helper, then try again.")));
    return std::unexpected(Error::invalidResponse());
}
