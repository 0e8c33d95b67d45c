#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "libs/helper_protocol/QuelboHelperLanguageTypes.h"

#include <QFrame>
#include <QList>
#include <QUrl>

#include <functional>

// The places a symbol is referenced, one row each with its file and the text
// of its line; a click, or Return on the row the arrow keys reached, hands
// the file, line and column to the caller's reveal action. Shown in a
// transient popup next to the caret that closes when the user clicks
// elsewhere or presses Escape.
class QuelboReferencesPopup : public QFrame {
    Q_OBJECT
public:
    using Reveal = std::function<void(const QUrl &fileURL, qint64 line, qint64 column)>;
    using Reference = QuelboHelperWire::LanguageDefinition;

    QuelboReferencesPopup(const QList<Reference> &references, Reveal reveal, const QuelboChromeColors &ink,
                                  QWidget *parent = nullptr);

    // 470 wide; 48 per reference plus 66, between 150 and 420 high.
    static QSize popoverSize(qsizetype count);
    static QString rowTitle(const Reference &reference);
    // "Line 12: total = compute(items)", the line's text trimmed; the line
    // number alone when the text is not at hand.
    static QString rowLocation(const Reference &reference, const QString &lineText = {});
    // The text of a file's line (1-based); empty when the file cannot be read.
    static QString lineText(const QString &path, qint64 line);
    static QString rowAccessibleName(const Reference &reference);

    // Shows a popover below `anchor` (in `anchorView`'s coordinates) and
    // gives it; a click closes it first and reveals only while the caller's
    // reveal action still has somewhere to go.
    static QuelboReferencesPopup *present(QWidget *anchorView, const QRect &anchor, const QList<Reference> &references,
                                               Reveal reveal);

    // Clicks the row at `index` (tests and keyboard activation).
    void activate(qsizetype index);
    const QList<Reference> &references() const { return references_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusRow(qsizetype index);

    QList<Reference> references_;
    QList<QWidget *> rows_;
    Reveal reveal_;
    QColor border_;
};
