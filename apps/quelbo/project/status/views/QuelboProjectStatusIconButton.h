#pragma once

#include <QToolButton>

#include <functional>

// A small borderless button showing one symbol in a fixed 20 × 20 frame, so
// a row of them keeps one pitch whatever they show. A disabled button keeps
// its symbol and tooltip and ignores clicks.
class QuelboProjectStatusIconButton final : public QToolButton {
    Q_OBJECT
public:
    static constexpr int side = 20;
    // The symbol's size inside the frame (the small image scale).
    static constexpr int symbolPoints = 13;

    QuelboProjectStatusIconButton(const QString &symbol, const QString &help, std::function<void()> action,
                                  QWidget *parent = nullptr);

    QString symbol() const { return symbol_; }
    void setSymbol(const QString &symbol);

    // A symbol drawn for a button face, with a dimmed form for the disabled state.
    static QIcon symbolIcon(const QString &symbol, const QPalette &palette, qreal devicePixelRatio);

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintSymbol();

    QString symbol_;
};
