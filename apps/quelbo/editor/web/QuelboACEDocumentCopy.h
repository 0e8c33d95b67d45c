#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The host's copy of the document the editor page shows, kept by applying the
// edits the page reports, so the whole text crosses only when the page loads
// it and when the copy is found apart from the page's. Also what the host
// still holds when the page is gone. Main thread only.
class QuelboACEDocumentCopy {
public:
    // One edit as the page reports it: `lines` joined by the page's line
    // break at that edit (else the report's) are inserted at the start, or
    // removed from start to end.
    struct Edit {
        bool insert = false;
        qsizetype startRow = 0;
        qsizetype startColumn = 0;
        qsizetype endRow = 0;
        qsizetype endColumn = 0;
        QStringList lines;
        QString newline;
    };
    // The edits of one report, numbered per session, with the length the
    // text has after them (and its hash and text when the host asked).
    struct Report {
        QString id;
        qint64 sequence = 0;
        QList<Edit> edits;
        QString newline = QStringLiteral("\n");
        qint64 length = 0;
        std::optional<quint32> hash;
        std::optional<QString> content;
    };
    // None when the value is not a report.
    static std::optional<Report> reportFromPage(const QVariant &value);

    enum class Outcome {
        applied,  // the copy is up to date with the report
        ignored,  // another session's report, or one already applied
        waiting,  // an earlier report has not arrived yet
        apart,    // the copy no longer holds the page's text
    };

    // Starts over with the text of session `id`, whose last report was `sequence`.
    void reset(const QString &id, const QString &text, qint64 sequence);
    void invalidate();
    bool isValid() const { return valid_; }
    const QString &id() const { return id_; }
    const QString &text() const { return text_; }
    qint64 sequence() const { return sequence_; }

    // Applies a report in its order; one that comes early waits for the
    // missing ones. A report carrying the text resets the copy to it.
    Outcome take(const Report &report);
    // The copy holds a text of this length (and hash, when given).
    bool matches(qint64 length, std::optional<quint32> hash) const;

private:
    bool apply(const Report &report);
    bool applyEdit(const Edit &edit, const QString &newline);
    std::optional<qsizetype> offsetOf(qsizetype row, qsizetype column) const;
    void findLineStarts();

    QString id_;
    QString text_;
    QList<qsizetype> lineStarts_;
    qint64 sequence_ = 0;
    bool valid_ = false;
    QMap<qint64, Report> early_;
};
