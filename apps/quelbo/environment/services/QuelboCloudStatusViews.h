#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QLabel>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QuelboElidedLabel;

// The small views the Google Cloud, AWS and Azure panes share for the parts
// of their screens that look alike. They keep no state and call no model:
// every text, flag and action comes from the pane that places them.

// A symbol of the symbol table drawn at a point size in one colour.
class QuelboCloudSymbol : public QLabel {
    Q_OBJECT
public:
    explicit QuelboCloudSymbol(QWidget *parent = nullptr);
    void setSymbol(const QString &symbol, const QColor &colour, int points);
    QString symbol() const { return symbol_; }
    QColor colour() const { return colour_; }

private:
    QString symbol_;
    QColor colour_;
    int points_ = 0;
};

// A button in the prominent style of the panes (the accent colour, white
// text), at the small control size.
QPushButton *makeProminentCloudButton(const QString &title, const QuelboChromeColors &ink, QWidget *parent);

// The header's title block: the provider's name over its status line, the
// line in error red while an error stands and cut at its end when too long.
class QuelboCloudSurfaceTitle : public QWidget {
    Q_OBJECT
public:
    explicit QuelboCloudSurfaceTitle(QWidget *parent = nullptr);
    void setContent(const QString &title, const QString &subtitle, bool isError, const QuelboChromeColors &ink);
    QuelboElidedLabel *titleLabel() const { return title_; }
    QuelboElidedLabel *subtitleLabel() const { return subtitle_; }
    bool isError() const { return isError_; }

private:
    QuelboElidedLabel *title_;
    QuelboElidedLabel *subtitle_;
    bool isError_ = false;
};

// The connecting line: a small progress indicator over the message.
class QuelboCloudConnectingRow : public QWidget {
    Q_OBJECT
public:
    QuelboCloudConnectingRow(const QString &message, const QuelboChromeColors &ink, QWidget *parent = nullptr);
    QLabel *messageLabel() const { return message_; }

private:
    QLabel *message_;
};

// "Check Again" and, when its address parses as a web address, a link to
// the vendor's documentation that opens in the default browser.
class QuelboCloudRetryActions : public QWidget {
    Q_OBJECT
public:
    QuelboCloudRetryActions(std::function<void()> action, const QString &linkAddress, const QString &linkTitle,
                            const QuelboChromeColors &ink, QWidget *parent = nullptr);
    QPushButton *checkAgainButton() const { return checkAgain_; }
    // None when the address is not a web address.
    QPushButton *linkButton() const { return link_; }
    // The address the link opens.
    static std::optional<QUrl> linkURL(const QString &address);

private:
    QPushButton *checkAgain_;
    QPushButton *link_ = nullptr;
};

// A centred block: a symbol, a title, an explanation with centred lines,
// and a row of controls under them.
class QuelboCloudMessageBlock : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString symbol;
        QColor symbolColour;
        int symbolPoints = 25;
        int inset = 22;
    };
    QuelboCloudMessageBlock(const Look &look, const QString &title, const QString &message, QWidget *controls,
                            const QuelboChromeColors &ink, QWidget *parent = nullptr);
    QuelboCloudSymbol *symbolLabel() const { return symbol_; }
    QLabel *titleLabel() const { return title_; }
    QLabel *messageLabel() const { return message_; }
    QWidget *controls() const { return controls_; }

private:
    QuelboCloudSymbol *symbol_;
    QLabel *title_;
    QLabel *message_;
    QWidget *controls_;
};

// The block of a status that could not be read: what failed, or that the
// Helper should be checked, and "Check Again".
class QuelboCloudConnectionFailedState : public QuelboCloudMessageBlock {
    Q_OBJECT
public:
    QuelboCloudConnectionFailedState(const std::optional<QString> &message, std::function<void()> action,
                                     const QuelboChromeColors &ink, QWidget *parent = nullptr,
                                     const QString &title = QStringLiteral("Cloud connection failed"));
    QPushButton *checkAgainButton() const { return checkAgain_; }
    static QString messageText(const std::optional<QString> &message);

private:
    QPushButton *checkAgain_;
};

// The footer line: a caption, room for the pane's own controls, and the
// "Helper socket" label, green while the Helper is connected.
class QuelboCloudReadOnlyBadge : public QWidget {
    Q_OBJECT
public:
    explicit QuelboCloudReadOnlyBadge(QWidget *parent = nullptr);
    void setContent(const QString &caption, bool isHelperConnected, const QuelboChromeColors &ink);
    // Puts a control of the pane between the caption and the Helper label.
    void addControl(QWidget *control);
    QuelboElidedLabel *captionLabel() const { return caption_; }
    QLabel *helperLabel() const { return helperText_; }
    QuelboCloudSymbol *helperSymbol() const { return helperSymbol_; }
    bool isHelperConnected() const { return connected_; }

private:
    QuelboElidedLabel *caption_;
    QHBoxLayout *row_;
    QuelboCloudSymbol *helperSymbol_;
    QLabel *helperText_;
    bool connected_ = false;
};

// The error that stands while a pane still shows its resources: red text
// on a faint red field across the pane.
class QuelboCloudErrorBanner : public QLabel {
    Q_OBJECT
public:
    explicit QuelboCloudErrorBanner(const QuelboChromeColors &ink, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor red_;
};

// A summary card: a small caption with its symbol over a value, on the
// panel colour with a hairline edge. The value is a line of text unless a
// pane puts a control there.
class QuelboCloudSummaryCard : public QWidget {
    Q_OBJECT
public:
    QuelboCloudSummaryCard(const QString &symbol, const QString &caption, const QuelboChromeColors &ink, QWidget *parent = nullptr,
                           int spacing = 6);
    void setValue(const QString &value);
    void setValueWidget(QWidget *widget);
    void setColors(const QuelboChromeColors &ink);
    QString caption() const;
    QuelboElidedLabel *valueLabel() const { return value_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QuelboChromeColors ink_;
    QString symbolName_;
    QuelboCloudSymbol *symbol_;
    QLabel *caption_;
    QuelboElidedLabel *value_;
    QVBoxLayout *column_;
};

// The control in a summary card's value line: borderless, its text (cut in
// the middle when the card is too narrow) followed by a small symbol, the
// whole of it taking clicks.
class QuelboCloudValueButton : public QToolButton {
    Q_OBJECT
public:
    QuelboCloudValueButton(const QString &symbol, int symbolPoints, bool heavySymbol, const QuelboChromeColors &ink,
                           QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QuelboChromeColors ink_;
    QString symbol_;
    int symbolPoints_;
    bool heavySymbol_;
};

// The menu of a summary card (a profile, a subscription): its label is the
// chosen entry followed by up and down chevrons, without the menu arrow.
QuelboCloudValueButton *makeCloudMenuButton(const QString &toolTip, const QuelboChromeColors &ink, QWidget *parent);

// A one-point line in the chrome's hairline colour.
QWidget *makeCloudHairline(const QuelboChromeColors &ink, QWidget *parent);
void setCloudHairlineColors(QWidget *line, const QuelboChromeColors &ink);
