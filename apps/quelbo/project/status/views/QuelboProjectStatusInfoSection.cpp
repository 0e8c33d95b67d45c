/*
 * Keeps six labels in one row and shows the set that fits the width. setContent fills every label
 * and then calls arrange, which measures them, picks a layout and sets visibility, spacing and
 * stretch; a resize calls arrange alone. The choice is kept in layout_, which shownLabels reads,
 * so arrange must assign it before asking for the shown labels.
 */
#include "QuelboProjectStatusInfoSection.h"

#include "QuelboProjectStatusLabel.h"

#include <QHBoxLayout>

using Layout = QuelboProjectStatusInfoLayout;
namespace StripLayout = QuelboProjectStatusStripLayout;

QuelboProjectStatusInfoSection::QuelboProjectStatusInfoSection(QWidget *parent)
    : QWidget(parent)
    , row_(new QHBoxLayout(this))
    , project_(new QuelboProjectStatusLabel(this))
    , health_(new QuelboProjectStatusLabel(this))
    , interpreter_(new QuelboProjectStatusLabel(this))
    , run_(new QuelboProjectStatusLabel(this))
    , languageServer_(new QuelboProjectStatusLabel(this))
    , packages_(new QuelboProjectStatusLabel(this))
{
    // The strip decides how wide the section is; the section decides what fits.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row_->setContentsMargins(0, 0, 0, 0);
    // One order serves every layout: the run label only shows in the
    // compact one, the project, LSP and packages labels only in the full one.
    for (QuelboProjectStatusLabel *label : {project_, health_, interpreter_, run_, languageServer_, packages_})
        row_->addWidget(label);
    // The stretch at the end takes the spare width, which keeps the labels together on the left.
    row_->addStretch(1);
    setContent(std::nullopt);
}

void QuelboProjectStatusInfoSection::setContent(const std::optional<QuelboProjectSnapshot> &snapshot,
                                                const QuelboToolchainFacts &toolchain)
{
    const auto labels = QuelboProjectStatusInfoLabels::make(snapshot, toolchain);
    const auto apply = [](QuelboProjectStatusLabel *label, const QuelboProjectStatusLabelContent &content) {
        label->setContent(content.value, content.color, content.help);
    };
    // Hidden labels are filled too: their widths are needed to judge the wider layouts, and a
    // resize can then show them without new content.
    apply(project_, labels.project);
    apply(health_, labels.health);
    apply(interpreter_, labels.interpreter);
    apply(run_, labels.run);
    apply(languageServer_, labels.languageServer);
    apply(packages_, labels.packages);
    // New texts change the natural widths, so the layout may have to change although the section
    // was not resized.
    arrange();
}

QList<QuelboProjectStatusLabel *> QuelboProjectStatusInfoSection::shownLabels() const
{
    switch (layout_) {
    case Layout::full:
        return {project_, health_, interpreter_, languageServer_, packages_};
    case Layout::compact:
        return {health_, interpreter_, run_};
    case Layout::healthOnly:
        return {health_};
    }
    // Reached only for a value outside the three layouts.
    return {};
}

int QuelboProjectStatusInfoSection::fullWidth() const
{
    // Adds up size hints, not current widths. A label's hint depends on its text and font and not
    // on whether it is visible, so the result stays the same whichever layout is shown and the
    // choice does not feed back on itself.
    return StripLayout::rowWidth({project_->sizeHint().width(), health_->sizeHint().width(), interpreter_->sizeHint().width(),
                                  languageServer_->sizeHint().width(), packages_->sizeHint().width()},
                                 StripLayout::fullSpacing);
}

int QuelboProjectStatusInfoSection::compactWidth() const
{
    return StripLayout::rowWidth({health_->sizeHint().width(), interpreter_->sizeHint().width(), run_->sizeHint().width()},
                                 StripLayout::compactSpacing);
}

// Reports the full layout's width, though the Ignored horizontal policy keeps a parent layout from
// holding the section to it.
QSize QuelboProjectStatusInfoSection::sizeHint() const { return {fullWidth(), health_->sizeHint().height()}; }

// A width of zero lets the strip squeeze the section below even the health label; the height stays
// that of one label.
QSize QuelboProjectStatusInfoSection::minimumSizeHint() const { return {0, health_->sizeHint().height()}; }

void QuelboProjectStatusInfoSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void QuelboProjectStatusInfoSection::arrange()
{
    // For example, if the full row needs 700 and the compact one 400, a width of 500 gives the
    // compact layout.
    layout_ = StripLayout::chooseInfoLayout(fullWidth(), compactWidth(), width());
    const QList<QuelboProjectStatusLabel *> shown = shownLabels();
    for (QuelboProjectStatusLabel *label : {project_, health_, interpreter_, run_, languageServer_, packages_})
        label->setVisible(shown.contains(label));
    row_->setSpacing(layout_ == Layout::full ? StripLayout::fullSpacing : StripLayout::compactSpacing);
    // Alone, the health label takes the whole width and is cut in the middle
    // when even that is too little.
    row_->setStretchFactor(health_, layout_ == Layout::healthOnly ? 1 : 0);
    // Ignored lets the label shrink below its minimum hint. Stretch and policy are set on every
    // pass, not just for health alone, so that both go back to normal when the section widens
    // again.
    health_->setSizePolicy(layout_ == Layout::healthOnly ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Fixed);
}
