#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QuelboCodeEditorView;

// The native editor's find and replace bar, above the text: literal,
// case-insensitive search that wraps around; Replace All is one undo step.
class QuelboCodeEditorFindBar : public QWidget {
    Q_OBJECT
public:
    explicit QuelboCodeEditorFindBar(QuelboCodeEditorView *textView, QWidget *parent = nullptr);

    // Shows the bar (with the replace row when asked) and focuses the search field.
    void present(bool withReplace);
    void dismiss();
    // Selects the next (or previous) match from the selection; false when none.
    bool findNext(bool backwards = false);
    void replaceCurrent();
    int replaceAll();

    QLineEdit *searchField() const { return searchField_; }
    QLineEdit *replaceField() const { return replaceField_; }
    // "3 matches", "No matches" or empty.
    QString statusText() const;
    // Counts the matches in the text as it is now (after a new document came).
    void refreshCount();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<QuelboCodeEditorView> textView_;
    QLineEdit *searchField_;
    QLineEdit *replaceField_;
    QWidget *replaceRow_;
    QLabel *countLabel_;
};
