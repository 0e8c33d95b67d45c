#pragma once

// Python as people write it, in any amount: the standard library's own
// modules one after another, so that a document of megabytes holds classes,
// imports, decorators and docstrings of every kind rather than one block
// repeated (which the language server checks far faster than real code).
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace RealPythonText {

inline QString standardLibraryFolder()
{
    return QStringLiteral("/usr/lib/python3.11");
}

// Whole lines of the modules, in name order, until the text is as near to
// `bytes` UTF-8 bytes as whole lines allow without passing it. A module's
// future imports are left out: past a file's first statement they are errors.
// Empty when the standard library is not there.
inline QString ofSize(qint64 bytes)
{
    const QDir folder(standardLibraryFolder());
    const QStringList names = folder.entryList({QStringLiteral("*.py")}, QDir::Files, QDir::Name);
    QByteArray text;
    text.reserve(bytes);
    for (qsizetype i = 0; !names.isEmpty() && text.size() < bytes; i = (i + 1) % names.size()) {
        QFile module(folder.filePath(names[i]));
        if (!module.open(QIODevice::ReadOnly))
            continue;
        text += "# " + names[i].toUtf8() + '\n';
        for (const QByteArray &line : module.readAll().split('\n')) {
            if (!line.startsWith("from __future__"))
                text += line + '\n';
            if (text.size() >= bytes)
                break;
        }
    }
    if (text.size() > bytes)
        text.truncate(text.lastIndexOf('\n', bytes - 1) + 1);
    return QString::fromUtf8(text);
}

} // namespace RealPythonText
