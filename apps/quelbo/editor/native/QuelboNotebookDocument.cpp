/*
 * Decodes notebook JSON into plain values and reports a failure as a sentence fit for display.
 * readNotebook checks the file and passes its bytes to the document's fromJson, which works down
 * through cells, outputs and sources. Each level returns std::expected and hands the first error
 * up unchanged, so one malformed cell fails the whole notebook. An optional key may be absent or
 * null with the same meaning. Values under an output's data are the lenient part: they become text
 * whatever their JSON type.
 */
#include "QuelboNotebookDocument.h"

#include "libs/platform/QuelboRegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString missingKey(const QString &key) { return QStringLiteral("The notebook is missing the key \u201c%1\u201d.").arg(key); }
QString wrongType(const QString &key, const QString &expected)
{
    return QStringLiteral("The notebook\u2019s value for \u201c%1\u201d is not %2.").arg(key, expected);
}

// The result has two layers: an error means the value has the wrong type, while an empty optional
// means the key is absent or null. Callers have to check the outer layer before they read the
// inner one.
std::expected<std::optional<QString>, QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return std::unexpected(wrongType(key, QStringLiteral("a text")));
    return std::optional<QString>(value.toString());
}

std::expected<QString, QString> requiredText(const QJsonObject &object, const QString &key)
{
    // Null counts as missing for a required key, though optionalText accepts it. With both cases
    // refused here, the inner optional holds a text once the error check has passed, and the
    // double dereference relies on that. An empty text is accepted.
    if (!object.contains(key) || object.value(key).isNull())
        return std::unexpected(missingKey(key));
    auto text = optionalText(object, key);
    if (!text)
        return std::unexpected(text.error());
    return **text;
}

std::optional<qint64> integral(const QJsonValue &value)
{
    // JSON does not tell integers from other numbers, so a whole value is accepted however it is
    // written: 4 and 4.0 both give 4. 4.5 gives none, and so does a quoted "4".
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number))
        return std::nullopt;
    return qint64(number);
}

} // namespace

std::expected<QuelboNotebookSource, QString> QuelboNotebookSource::fromJson(const QJsonValue &value, const QString &key)
{
    // key serves the error message alone. An empty list gives an empty text, while a single entry
    // that is not a text refuses the whole value.
    if (value.isString())
        return QuelboNotebookSource{value.toString()};
    if (!value.isArray())
        return std::unexpected(wrongType(key, QStringLiteral("a text or a list of texts")));
    QString joined;
    for (const QJsonValue &line : value.toArray()) {
        if (!line.isString())
            return std::unexpected(wrongType(key, QStringLiteral("a text or a list of texts")));
        joined += line.toString();
    }
    return QuelboNotebookSource{joined};
}

std::expected<QuelboNotebookOutput, QString> QuelboNotebookOutput::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(wrongType(QStringLiteral("outputs"), QStringLiteral("a list of objects")));
    const QJsonObject object = value.toObject();
    QuelboNotebookOutput output;
    auto type = requiredText(object, QStringLiteral("output_type"));
    if (!type)
        return std::unexpected(type.error());
    output.outputType = *type;
    auto name = optionalText(object, QStringLiteral("name"));
    auto ename = optionalText(object, QStringLiteral("ename"));
    auto evalue = optionalText(object, QStringLiteral("evalue"));
    // All three are decoded before the check; if several are wrong, the error names the first in
    // the order name, ename, evalue.
    if (!name || !ename || !evalue)
        return std::unexpected(!name ? name.error() : !ename ? ename.error() : evalue.error());
    output.name = *name;
    output.errorName = *ename;
    output.errorValue = *evalue;
    // Null leaves the text unset, just like an absent key, so displayText moves on to the next
    // source.
    if (const QJsonValue text = object.value(QStringLiteral("text")); !text.isUndefined() && !text.isNull()) {
        auto decoded = QuelboNotebookSource::fromJson(text, QStringLiteral("text"));
        if (!decoded)
            return std::unexpected(decoded.error());
        output.text = *decoded;
    }
    if (const QJsonValue data = object.value(QStringLiteral("data")); !data.isUndefined() && !data.isNull()) {
        if (!data.isObject())
            return std::unexpected(wrongType(QStringLiteral("data"), QStringLiteral("an object")));
        QMap<QString, QuelboNotebookSource> entries;
        const QJsonObject map = data.toObject();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            // A failure is not passed up here but selects a fallback. A list of texts is joined,
            // whereas a mixed list such as ["a", 1] fails and is kept as JSON text by the next
            // branch.
            auto decoded = QuelboNotebookSource::fromJson(it.value(), it.key());
            if (decoded) {
                entries.insert(it.key(), *decoded);
            } else if (it.value().isObject() || it.value().isArray()) {
                // An object or array can be the root of a QJsonDocument and is written directly.
                // The indented form ends with a line break, which trimmed removes.
                entries.insert(it.key(), {QString::fromUtf8(it.value().isObject()
                                                                ? QJsonDocument(it.value().toObject()).toJson(QJsonDocument::Indented)
                                                                : QJsonDocument(it.value().toArray()).toJson(QJsonDocument::Indented))
                                              .trimmed()});
            } else {
                // A number, a truth value or null: its JSON text.
                const QJsonArray wrapper{it.value()};
                // The value is written inside a list of one and the brackets are cut off again: 42
                // is written as [42], which has 4 characters, and mid(1, 2) gives 42.
                const QString json = QString::fromUtf8(QJsonDocument(wrapper).toJson(QJsonDocument::Compact));
                entries.insert(it.key(), {json.mid(1, json.size() - 2)});
            }
        }
        output.data = entries;
    }
    if (const QJsonValue traceback = object.value(QStringLiteral("traceback"));
        !traceback.isUndefined() && !traceback.isNull()) {
        // Stricter than text: a traceback given as a single string is refused, because the entries
        // are kept as separate lines until displayText joins them.
        if (!traceback.isArray())
            return std::unexpected(wrongType(QStringLiteral("traceback"), QStringLiteral("a list of texts")));
        QStringList lines;
        for (const QJsonValue &line : traceback.toArray()) {
            if (!line.isString())
                return std::unexpected(wrongType(QStringLiteral("traceback"), QStringLiteral("a list of texts")));
            lines.append(line.toString());
        }
        output.traceback = lines;
    }
    return output;
}

std::optional<QString> QuelboNotebookOutput::displayText() const
{
    // An empty text does not end the search, so an output that also carries text/plain still shows
    // that.
    if (text && !text->text.isEmpty())
        return text->text;
    if (data) {
        if (const auto plain = data->constFind(QStringLiteral("text/plain")); plain != data->constEnd() && !plain->text.isEmpty())
            return plain->text;
    }
    // The error fields count for outputs of type error alone. The name ValueError and the value
    // "bad" give "ValueError: bad"; if one is absent, the other stands without the colon.
    if (outputType == QLatin1String("error")) {
        if (traceback)
            return traceback->join(u'\n');
        QStringList parts;
        if (errorName)
            parts.append(*errorName);
        if (errorValue)
            parts.append(*errorValue);
        if (!parts.isEmpty())
            return parts.join(QStringLiteral(": "));
    }
    return std::nullopt;
}

std::expected<QuelboNotebookCell, QString> QuelboNotebookCell::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(wrongType(QStringLiteral("cells"), QStringLiteral("a list of objects")));
    const QJsonObject object = value.toObject();
    QuelboNotebookCell cell;
    auto type = requiredText(object, QStringLiteral("cell_type"));
    if (!type)
        return std::unexpected(type.error());
    cell.cellType = *type;
    // A null source passes this test and is then refused by the decoder as the wrong type, so an
    // absent source and an unusable one get different messages.
    if (!object.contains(QStringLiteral("source")))
        return std::unexpected(missingKey(QStringLiteral("source")));
    auto source = QuelboNotebookSource::fromJson(object.value(QStringLiteral("source")), QStringLiteral("source"));
    if (!source)
        return std::unexpected(source.error());
    cell.source = *source;
    // A code cell that has not been run carries null here. It leaves executionCount empty, and the
    // preview then shows [ ] in place of a number.
    if (const QJsonValue count = object.value(QStringLiteral("execution_count")); !count.isUndefined() && !count.isNull()) {
        const auto number = integral(count);
        if (!number)
            return std::unexpected(wrongType(QStringLiteral("execution_count"), QStringLiteral("an integer")));
        cell.executionCount = *number;
    }
    // An absent or null list leaves outputs unset, while an empty list is stored as such. The
    // preview treats the two alike, but the comparison operator tells them apart.
    if (const QJsonValue outputs = object.value(QStringLiteral("outputs")); !outputs.isUndefined() && !outputs.isNull()) {
        if (!outputs.isArray())
            return std::unexpected(wrongType(QStringLiteral("outputs"), QStringLiteral("a list")));
        QList<QuelboNotebookOutput> list;
        for (const QJsonValue &entry : outputs.toArray()) {
            auto output = QuelboNotebookOutput::fromJson(entry);
            if (!output)
                return std::unexpected(output.error());
            list.append(*output);
        }
        cell.outputs = list;
    }
    return cell;
}

std::expected<QuelboNotebookDocument, QString> QuelboNotebookDocument::fromJson(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    // A failed parse also gives a document that is not an object, so this test has to come first
    // for the parser's own reason to reach the message.
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(QStringLiteral("The notebook isn\u2019t valid JSON: %1.").arg(error.errorString()));
    if (!json.isObject())
        return std::unexpected(QStringLiteral("The notebook isn\u2019t a JSON object."));
    const QJsonObject object = json.object();
    QuelboNotebookDocument document;
    if (!object.contains(QStringLiteral("cells")))
        return std::unexpected(missingKey(QStringLiteral("cells")));
    if (!object.value(QStringLiteral("cells")).isArray())
        return std::unexpected(wrongType(QStringLiteral("cells"), QStringLiteral("a list")));
    // A missing key simply converts to none. Its presence is tested before the result is, so a
    // missing nbformat is reported as missing and not as the wrong type; a null one is reported as
    // not an integer.
    const auto format = integral(object.value(QStringLiteral("nbformat")));
    if (!object.contains(QStringLiteral("nbformat")))
        return std::unexpected(missingKey(QStringLiteral("nbformat")));
    if (!format)
        return std::unexpected(wrongType(QStringLiteral("nbformat"), QStringLiteral("an integer")));
    document.notebookFormat = *format;
    for (const QJsonValue &entry : object.value(QStringLiteral("cells")).toArray()) {
        auto cell = QuelboNotebookCell::fromJson(entry);
        if (!cell)
            return std::unexpected(cell.error());
        document.cells.append(*cell);
    }
    return document;
}

QString QuelboNotebookLoading::tooLargeMessage()
{
    return QStringLiteral("Notebook preview is limited to files of 20 MB or less.");
}

std::expected<QuelboNotebookDocument, QString> QuelboNotebookLoading::readNotebook(const QString &path)
{
    const QFileInfo info(path);
    // QFileInfo follows symbolic links, so a link whose target is gone also ends here.
    if (!info.exists())
        return std::unexpected(QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened because there is no such file.")
                                   .arg(info.fileName()));
    // Turns a large file away without opening it. This is a first filter on the size the file
    // system reports, which for a pipe or device need not say how much can be read; the bytes are
    // counted again after the read.
    if (info.size() > maximumBytes)
        return std::unexpected(tooLargeMessage());
    // A named pipe or device is refused before any open, which could wait or act.
    if (const auto kind = QuelboRegularFile::specialKind(path))
        return std::unexpected(QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened. %2")
                                   .arg(info.fileName(), QuelboRegularFile::notAFileReason(*kind)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened. %2").arg(info.fileName(), file.errorString()));
    // Reads one byte past the cap, so a file that grew meanwhile is caught too.
    const QByteArray bytes = file.read(maximumBytes + 1);
    // One byte more than the cap shows that the file is too large. Without this test a cut-off
    // notebook would go to the parser and be reported as invalid JSON.
    if (bytes.size() > maximumBytes)
        return std::unexpected(tooLargeMessage());
    return QuelboNotebookDocument::fromJson(bytes);
}
