#pragma once

#include "apps/quelbo/project/status/QuelboProjectStatusStripContent.h"

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QuelboProjectStatusLabel;

// The left-hand part of the status strip: coloured status labels that give
// way as the strip narrows. It shows the widest layout whose natural width
// fits its own width (Project, Health, Interpreter, LSP and Packages; then
// Health, Interpreter and Run; then Health alone), each label reading the
// same in every layout.
class QuelboProjectStatusInfoSection final : public QWidget {
    Q_OBJECT
public:
    explicit QuelboProjectStatusInfoSection(QWidget *parent = nullptr);

    void setContent(const std::optional<QuelboProjectSnapshot> &snapshot,
                    const QuelboToolchainFacts &toolchain = QuelboToolchainFacts::application());

    QuelboProjectStatusInfoLayout layoutShown() const { return layout_; }
    // The labels of the layout shown, left to right.
    QList<QuelboProjectStatusLabel *> shownLabels() const;
    // The natural widths of the two wider layouts.
    int fullWidth() const;
    int compactWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QHBoxLayout *row_;
    QuelboProjectStatusLabel *project_;
    QuelboProjectStatusLabel *health_;
    QuelboProjectStatusLabel *interpreter_;
    QuelboProjectStatusLabel *run_;
    QuelboProjectStatusLabel *languageServer_;
    QuelboProjectStatusLabel *packages_;
    QuelboProjectStatusInfoLayout layout_ = QuelboProjectStatusInfoLayout::full;
};
