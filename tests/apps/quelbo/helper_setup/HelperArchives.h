#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One member of a test archive: a file with its bytes, a folder, or a link.
struct ArchiveMember {
    QString name;
    char type = '0'; // '0' file, '5' folder, '2' symbolic link, '3' device
    QByteArray data{};
    QString linkTarget{};
};

// Writes a .tar.gz of the members at path with Python's tarfile (plain
// ustar headers); false when that failed.
bool writeTarGz(const QString &path, const QList<ArchiveMember> &members);

// The same for many archives, with one start of Python for them all.
struct ArchiveToWrite {
    QString path;
    QList<ArchiveMember> members;
};
bool writeTarGzs(const QList<ArchiveToWrite> &archives);

// The SHA-256 of the bytes, 64 lower-case hexadecimal digits.
QString sha256Of(const QByteArray &bytes);

QByteArray readAll(const QString &path);
