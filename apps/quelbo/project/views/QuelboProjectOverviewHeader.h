#pragma once

#include <QWidget>

class QLabel;
class QuelboSpinner;

// The overview's title row: "Project Overview" over the project's name,
// and a small turning indicator while something runs.
class QuelboProjectOverviewHeader : public QWidget {
    Q_OBJECT
public:
    explicit QuelboProjectOverviewHeader(QWidget *parent = nullptr);

    void setContent(const QString &projectName, bool isBusy);

    QLabel *titleLabel() const { return title_; }
    QLabel *nameLabel() const { return name_; }
    QuelboSpinner *busyIndicator() const { return busy_; }
    bool isBusy() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitName();
    void applyColours();

    QLabel *title_;
    QLabel *name_;
    QuelboSpinner *busy_;
    QString projectName_;
};
