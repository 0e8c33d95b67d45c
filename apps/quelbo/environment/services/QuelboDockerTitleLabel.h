#pragma once

#include <QLabel>

// The title of a Docker details page: a name of any length in at most three
// lines at the label's width (QuelboDockerRules::titleLines), broken inside
// a long word where need be; a name cut short carries the whole of it in
// its tooltip and accessible name.
class QuelboDockerTitleLabel : public QLabel {
    Q_OBJECT
public:
    explicit QuelboDockerTitleLabel(const QString &title, QWidget *parent = nullptr);

    QString title() const { return title_; }
    static constexpr int maximumLines = 3;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStringList linesAt(int width) const;
    void arrange();

    QString title_;
};
