#include "QuelboHelperRequiredState.h"

#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceRecoveryModel.h"

#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboRecoveryCard.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

QuelboHelperRequiredState::QuelboHelperRequiredState(QuelboWorkspaceSession &session, const QString &feature, QWidget *parent)
    : QuelboWorkspaceViewBase(session, parent)
    , feature_(feature)
    , recovery_(std::make_unique<QuelboWorkspaceRecoveryModel>(session))
{
    QuelboWorkspaceModel &model = session.model();
    refreshOnWorkspaceChanges();
    refreshOn(model.helperStatus(), &QuelboHelperStatusModel::changed);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    refreshNow();
}

QuelboHelperRequiredState::~QuelboHelperRequiredState() = default;

QString QuelboHelperRequiredState::explanation(const QString &feature)
{
    return feature + QStringLiteral(" runs project tools outside the App Sandbox.");
}

void QuelboHelperRequiredState::refresh()
{
    const bool checking = !model().helper().helperStatusChecked;
    if (built_ && checking == checking_ && builtInk_ == ink())
        return;
    checking_ = checking;
    builtInk_ = ink();
    built_ = true;
    rebuild();
}

void QuelboHelperRequiredState::rebuild()
{
    delete content_;
    content_ = new QWidget(this);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, content_);
    QPalette colours = content_->palette();
    colours.setColor(QPalette::WindowText, ink().secondaryText());
    if (checking_) {
        auto *row = new QHBoxLayout(content_);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(8);
        auto *spinner = new QProgressBar(content_);
        spinner->setRange(0, 0);
        spinner->setFixedSize(60, 6);
        spinner->setTextVisible(false);
        row->addWidget(spinner, 0, Qt::AlignVCenter);
        auto *label = new QLabel(QStringLiteral("Checking Quelbo Helper\u2026"), content_);
        label->setFont(QuelboChromePainting::font(11));
        label->setPalette(colours);
        row->addWidget(label, 0, Qt::AlignVCenter);
        row->addStretch(1);
        return;
    }
    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto *label = new QLabel(explanation(feature_), content_);
    label->setFont(QuelboChromePainting::font(10.5));
    label->setPalette(colours);
    label->setWordWrap(true);
    column->addWidget(label);
    column->addWidget(new QuelboRecoveryCard(recovery_.get(), ink(), QuelboProjectNeed::helper(feature_), std::nullopt, {}, content_));
}
