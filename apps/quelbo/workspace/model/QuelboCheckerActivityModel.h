#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

// What the window knows of its project's checker (the warm language
// server): whether it analyses, and since when. While it does, changed()
// comes every second as well, so that what shows the time counts.
class QuelboCheckerActivityModel : public QObject {
    Q_OBJECT
public:
    explicit QuelboCheckerActivityModel(const QString &projectPath, QObject *parent = nullptr);
    ~QuelboCheckerActivityModel() override;

    std::optional<std::chrono::steady_clock::time_point> analysingSince() const { return analysingSince_; }
    // "Analysing project… 8 s" while the server analyses.
    std::optional<QString> statusText() const;

Q_SIGNALS:
    void changed();

private:
    void take();

    QString projectPath_;
    int watch_ = 0;
    std::optional<std::chrono::steady_clock::time_point> analysingSince_;
    QTimer tick_;
};
