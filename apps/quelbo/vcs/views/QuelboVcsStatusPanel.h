#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

class QLabel;
class QuelboSpinner;

// The centred message a comparison pane shows instead of its content: a
// spinner while busy, a symbol, a title and a detail of one or more lines.
class QuelboVcsStatusPanel : public QWidget {
    Q_OBJECT
public:
    struct Content {
        bool busy = false;
        QString symbol;
        QColor symbolColour;
        QString title;
        QString detail;
    };

    QuelboVcsStatusPanel(const Content &content, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    const Content &content() const { return content_; }
    QString title() const;
    QString detail() const;
    bool busy() const { return content_.busy; }

private:
    Content content_;
    QLabel *title_;
    QLabel *detail_;
};
