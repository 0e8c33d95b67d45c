#pragma once

#include <QWidget>

// A tool's symbol, 14 points in a 16-point frame, in the colour of its
// surroundings (the widget's foreground role).
class QuelboToolIcon : public QWidget {
    Q_OBJECT
public:
    explicit QuelboToolIcon(const QString &symbol, QWidget *parent = nullptr);

    QString symbol() const { return symbol_; }
    void setSymbol(const QString &symbol);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString symbol_;
};
