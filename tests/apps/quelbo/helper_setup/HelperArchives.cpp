#include "HelperArchives.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

bool writeTarGz(const QString &path, const QList<ArchiveMember> &members)
{
    return writeTarGzs({{path, members}});
}

bool writeTarGzs(const QList<ArchiveToWrite> &archives)
{
    QJsonArray all;
    for (const ArchiveToWrite &archive : archives) {
        QJsonArray list;
        for (const ArchiveMember &m : archive.members)
            list.append(QJsonObject{{QStringLiteral("name"), m.name},
                                    {QStringLiteral("type"), QString(QLatin1Char(m.type))},
                                    {QStringLiteral("data"), QString::fromLatin1(m.data.toBase64())},
                                    {QStringLiteral("link"), m.linkTarget}});
        all.append(QJsonObject{{QStringLiteral("path"), archive.path}, {QStringLiteral("members"), list}});
    }
    const char *script = R"(
import base64, io, json, sys, tarfile
for wanted in json.loads(sys.stdin.read()):
    with tarfile.open(wanted['path'], 'w:gz', format=tarfile.USTAR_FORMAT) as archive:
        for m in wanted['members']:
            info = tarfile.TarInfo(m['name'])
            data = base64.b64decode(m['data'])
            info.type = m['type'].encode()
            info.mode = 0o755
            if m['type'] == '0':
                info.size = len(data)
                archive.addfile(info, io.BytesIO(data))
            else:
                info.linkname = m['link']
                archive.addfile(info)
)";
    QProcess python;
    python.start(QStringLiteral("python3.11"), {QStringLiteral("-c"), QString::fromUtf8(script)});
    python.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
    python.closeWriteChannel();
    const bool finished = python.waitForFinished(120000);
    if (!finished) {
        python.kill();
        python.waitForFinished();
    }
    return finished && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
