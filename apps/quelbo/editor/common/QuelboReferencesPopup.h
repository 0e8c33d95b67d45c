#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "libs/helper_protocol/QuelboHelperLanguageTypes.h"

#include <QFrame>
#include <QList>
#include <QUrl>

#include <functional>

// The places a symbol is referenced, one row each; a click hands the file and
// line to the caller's reveal action. Shown in a transient popup next to the
// caret that closes when the user clicks elsewhere.
class QuelboReferencesPopup : public QFrame {
    Q_OBJECT
public:
    using Reveal = std::function<void(const QUrl &fileURL, qint64 line)>;
    using Reference = QuelboHelperWire::LanguageDefinition;

    QuelboReferencesPopup(const QList<Reference> &references, Reveal reveal, const QuelboChromeColors &ink,
                                  QWidget *parent = nullptr);

    // 470 wide; 48 per reference plus 66, between 150 and 420 high.
    static QSize popoverSize(qsizetype count);
    static QString rowTitle(const Reference &reference);
    static QString rowLocation(const Reference &reference);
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

private:
    QList<Reference> references_;
    Reveal reveal_;
    QColor border_;
};
