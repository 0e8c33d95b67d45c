/*
 * Declares a column that holds references to its models and keeps one header and one surface at a
 * time, both replaced by refresh() when the built state no longer matches. Models is a bundle of
 * references, so the objects behind it must outlive the column.
 */
#pragma once

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceLayoutModes.h"

#include <optional>

class QuelboHelperStatusModel;
class QuelboLayoutModel;
class QuelboWorkspaceWindowSurfaces;

class QVBoxLayout;
class QuelboPanelHeader;

// The right column: the assistant chat, the services surface or the local
// model manager, under a header whose menu minimizes the column.
class QuelboRightColumn : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    static QString title(QuelboRightColumnSurface surface);

    struct Models {
        QuelboLayoutModel &layout;
        QuelboHelperStatusModel &helper;
        QuelboWorkspaceWindowSurfaces &surfaces;
    };

    explicit QuelboRightColumn(Models models, QWidget *parent = nullptr);

    QuelboPanelHeader *header() const { return header_; }
    // Points to the current widget only: a rebuild schedules it for deletion, so callers should
    // ask again rather than keep it.
    QWidget *surfaceView() const { return surface_; }
    void minimize();

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QuelboLayoutModel &layout_;
    QuelboHelperStatusModel &helper_;
    QuelboWorkspaceWindowSurfaces &surfaces_;
    QVBoxLayout *column_;
    QuelboPanelHeader *header_ = nullptr;
    QWidget *surface_ = nullptr;
    struct Shown {
        QuelboRightColumnSurface surface;
        bool helperAvailable;
        bool operator==(const Shown &) const = default;
    };
    // Empty until the first refresh, so that one differs from every Shown value and builds the
    // content.
    std::optional<Shown> shown_;
    QuelboChromeColors builtInk_;
};
