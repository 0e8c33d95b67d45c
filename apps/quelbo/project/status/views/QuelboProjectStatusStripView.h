#pragma once

#include "apps/quelbo/project/status/QuelboProjectStatusCallbacks.h"
#include "apps/quelbo/project/status/QuelboProjectStatusController.h"
#include "apps/quelbo/project/status/QuelboToolchainFacts.h"

#include <QWidget>

#include <optional>

class QuelboProjectStatusActionSection;
class QuelboProjectStatusInfoSection;

// The one-line project status strip, 33 high: the coloured status labels on
// the left, which give way as it narrows, and the project's actions on the
// right, which always keep their width. It holds no state of its own: the
// host gives it the snapshot and the activity values and supplies the
// handlers its controls call.
class QuelboProjectStatusStripView final : public QWidget {
    Q_OBJECT
public:
    explicit QuelboProjectStatusStripView(const QuelboProjectStatusCallbacks &callbacks, QWidget *parent = nullptr);

    void setContent(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity,
                    const QuelboToolchainFacts &toolchain = QuelboToolchainFacts::application());

    QuelboProjectStatusInfoSection *infoSection() const { return info_; }
    QuelboProjectStatusActionSection *actionSection() const { return actions_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QuelboProjectStatusInfoSection *info_;
    QuelboProjectStatusActionSection *actions_;
};
