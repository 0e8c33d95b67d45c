#pragma once

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <memory>

class QScrollArea;
class QuelboHelperStatusModel;
class QuelboWorkspaceRecoveryModel;

// Stands where a surface that runs project tools through Quelbo Helper
// would be while the Helper is missing: "Checking Quelbo Helper…" until the
// first status answer, then what the feature needs and the card that sets
// the Helper up.
class QuelboHelperRequiredState : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    // Whether the Helper's status has been read, and what its set-up card acts on.
    struct Models {
        QuelboHelperStatusModel &helper;
        std::unique_ptr<QuelboWorkspaceRecoveryModel> recovery;
    };

    QuelboHelperRequiredState(Models models, const QString &feature, QWidget *parent = nullptr);
    ~QuelboHelperRequiredState() override;

    static QString explanation(const QString &feature);
    bool checking() const { return checking_; }

protected:
    void refresh() override;

private:
    void rebuild();
    void showContent(QWidget *content);

    QString feature_;
    Models models_;
    // The content scrolls rather than being squeezed in a short panel.
    QScrollArea *scroll_;
    QWidget *content_ = nullptr;
    bool checking_ = false;
    bool built_ = false;
    QuelboChromeColors builtInk_;
};
