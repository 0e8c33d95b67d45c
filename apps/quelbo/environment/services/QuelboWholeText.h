#pragma once

#include <QTextEdit>

// A text shown whole where it was said: it wraps at word boundaries, and
// inside a word (a long ID or path) only when the word alone is wider than
// the column; it grows with its lines up to a cap, past which it scrolls;
// it can be selected and copied by mouse and keyboard.
class QuelboWholeText : public QTextEdit {
    Q_OBJECT
public:
    explicit QuelboWholeText(const QString &text, QWidget *parent = nullptr);

    // The height that shows every line at this width, before the cap.
    int wholeHeight(int width) const;
    // The lines it grows to before it scrolls.
    static constexpr int maximumLines = 16;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void fitHeight();
    void keepTextInBox();
};
