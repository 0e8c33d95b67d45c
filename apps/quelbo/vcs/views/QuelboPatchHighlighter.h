#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStringView>
#include <QSyntaxHighlighter>

// Colours a commit's patch as the side-by-side diff does: added lines
// green, removed lines red, hunk headers in the info colour and the file
// headers and the commit line set apart.
class QuelboPatchHighlighter : public QSyntaxHighlighter {
public:
    enum class LineKind { plain, commit, fileHeader, hunk, added, removed };
    // What a line of `git show` output is, by how it starts.
    static LineKind lineKind(QStringView line);

    QuelboPatchHighlighter(QTextDocument *document, const QuelboChromeColors &ink);
    void setColors(const QuelboChromeColors &ink);

protected:
    void highlightBlock(const QString &text) override;

private:
    QuelboChromeColors ink_;
};
