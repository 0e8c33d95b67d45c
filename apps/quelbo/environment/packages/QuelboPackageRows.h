#pragma once

#include "QuelboPackagesSurfaceContent.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

#include <functional>

class QToolButton;
class QuelboSpinner;

// One installed package: its name, the installed and latest versions in two
// columns, and at the trailing end a spinner while it installs, an update
// arrow when a newer version is known, or room for either. A click selects
// it; the list attaches the context menu.
class QuelboPackageRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 21;
    static constexpr int trailingWidth = 18;

    QuelboPackageRow(const QuelboPackageEntry &entry, const QuelboChromeColors &ink, bool selected, bool isUpdating,
                     std::function<void()> select, std::function<void()> upgrade, QWidget *parent = nullptr);

    const QuelboPackageEntry &entry() const { return entry_; }
    bool isSelected() const { return selected_; }
    bool isHovering() const { return hovering_; }
    // The update arrow, or none when no update is offered.
    QToolButton *upgradeButton() const { return upgradeButton_; }
    QuelboSpinner *spinner() const { return spinner_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF shape() const;
    QRect trailingRect() const;

    QuelboPackageEntry entry_;
    QuelboChromeColors ink_;
    bool selected_;
    bool hovering_ = false;
    std::function<void()> select_;
    QToolButton *upgradeButton_ = nullptr;
    QuelboSpinner *spinner_ = nullptr;
};

// One result of a package index search: name, summary on a second line when
// there is one, and the latest version. A click selects it.
class QuelboPackageSearchRow : public QWidget {
    Q_OBJECT
public:
    QuelboPackageSearchRow(const QuelboHelperWire::PythonPackageSearchResult &result, const QuelboChromeColors &ink, bool selected,
                           std::function<void()> select, QWidget *parent = nullptr);

    const QuelboHelperWire::PythonPackageSearchResult &result() const { return result_; }
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QuelboHelperWire::PythonPackageSearchResult result_;
    QuelboChromeColors ink_;
    bool selected_;
    std::function<void()> select_;
};
