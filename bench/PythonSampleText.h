#pragma once

// The Python text the editor benchmarks open: a class and a function, over
// and over, cut by lines or by size.
#include <QString>
#include <QStringList>

namespace PythonSampleText {

inline const QStringList &block()
{
    static const QStringList lines{
        QStringLiteral("class Record:"),
        QStringLiteral("    \"\"\"A stored record.\"\"\""),
        QStringLiteral("    def total(self, scale: float = 1.5) -> float:"),
        QStringLiteral("        # Sum the values, scaled."),
        QStringLiteral("        result = sum(v * scale for v in self.values if v > 0)"),
        QStringLiteral("        return round(result + 0x1F * 1e-3, 2)"),
        QStringLiteral(""),
        QStringLiteral("def helper(name, count=3):"),
        QStringLiteral("    return [f\"{name}-{i}\" for i in range(count)]"),
        QStringLiteral(""),
    };
    return lines;
}

// `count` lines.
inline QString lines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += block()[i % block().size()] + u'\n';
    return text;
}

// Whole lines until the text holds at least `bytes` characters.
inline QString atLeast(qsizetype bytes)
{
    QString text;
    text.reserve(bytes + 200);
    for (int i = 0; text.size() < bytes; ++i)
        text += block()[i % block().size()] + u'\n';
    return text;
}

} // namespace PythonSampleText
