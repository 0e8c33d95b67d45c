/*
 * Turns the state of one project tree row into its texts, colours and symbols, and paints them.
 * Unsaved edits and the Git change feed the wording, the badge and the colours, and unsaved edits
 * win wherever both are present. Everything is worked out again from the row's fields on each
 * call, so nothing cached can go stale. Painting runs from the left edge inwards, then takes the
 * badge's width off the right, and the name gets what remains.
 */
#include "QuelboProjectRow.h"

#include "QuelboPanelRowPainting.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QFileInfo>
#include <QPainter>

#include <tuple>

// Taken from the `true` set of status colours whatever `ink` holds, unlike the other colours of
// the row.
QColor QuelboProjectRow::red() { return QuelboAppThemes::statusColours(true).stop; }
QColor QuelboProjectRow::green() { return QuelboAppThemes::statusColours(true).success; }

// QUrl gives an empty file name for a path that ends in a slash, so a folder's URL must come
// without one.
QString QuelboProjectRow::name() const { return node.url.fileName(); }

namespace {
// The status text and badge of a row, by the first rule that applies.
std::pair<QString, QString> status(bool unsaved, const std::optional<GitChange> &change)
{
    if (unsaved)
        return {QStringLiteral("Modified, not saved"), QStringLiteral("M*")};
    if (!change)
        return {};
    // Order matters, because a status may hold several codes: "AD" contains both letters and reads
    // as deleted, since D is tried before A.
    static const QList<std::tuple<QChar, const char *, const char *>> rules{
        {u'?', "Untracked by Git", "U"},
        {u'D', "Deleted, not committed", "D"},
        {u'A', "Added, not committed", "A"},
        {u'R', "Renamed, not committed", "R"},
    };
    for (const auto &[code, text, badge] : rules)
        if (change->status.contains(code))
            return {QString::fromUtf8(text), QString::fromUtf8(badge)};
    // Any other change ends here, even one whose status is empty.
    return {QStringLiteral("Modified, not committed"), QStringLiteral("M")};
}
} // namespace

QString QuelboProjectRow::statusText() const { return status(hasUnsavedChanges, gitChange).first; }

QString QuelboProjectRow::badgeText() const { return status(hasUnsavedChanges, gitChange).second; }

// Has a value exactly when there are unsaved edits or a Git change. `paint` relies on this when it
// dereferences the result after `showsBadge`.
std::optional<QColor> QuelboProjectRow::badgeColour() const
{
    if (hasUnsavedChanges)
        return ink.colour(QuelboColourRole::highlight);
    if (!gitChange)
        return std::nullopt;
    const auto has = [this](QChar code) { return gitChange->status.contains(code); };
    // Tested before the additions, so "AD" is red, in step with its "D" badge.
    if (has(u'D'))
        return red();
    if (has(u'?') || has(u'A'))
        return green();
    return ink.colour(QuelboColourRole::highlight);
}

bool QuelboProjectRow::showsBadge() const { return !node.isDirectory && (hasUnsavedChanges || gitChange); }

QString QuelboProjectRow::tooltip() const
{
    const QString status = statusText();
    return status.isEmpty() ? name() : name() + QStringLiteral(" \u2014 ") + status;
}

QString QuelboProjectRow::accessibilityLabel() const
{
    const QString status = statusText();
    return status.isEmpty() ? name() : name() + QStringLiteral(", ") + status;
}

QColor QuelboProjectRow::nameColour() const
{
    if (isSelected)
        return QuelboPanelRowPainting::strongText(ink);
    // Folders are tinted too, although they never show a badge.
    if (hasUnsavedChanges || gitChange)
        return ink.colour(QuelboColourRole::highlight);
    return ink.colour(QuelboColourRole::text);
}

QColor QuelboProjectRow::iconColour() const
{
    if (isSelected)
        return ink.colour(QuelboColourRole::highlight);
    // The suffix is what follows the last dot, compared in lower case: "Main.PY" counts, while a
    // folder named "x.py" stays muted.
    if (!node.isDirectory && QFileInfo(node.url.path()).suffix().toLower() == QStringLiteral("py"))
        return ink.colour(QuelboColourRole::highlight);
    return ink.colour(QuelboColourRole::muted);
}

QString QuelboProjectRow::fileSymbol(const QUrl &url)
{
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    if (extension == QStringLiteral("py"))
        return QuelboIcon("chevron.left.chevron.right");
    if (extension == QStringLiteral("md") || extension == QStringLiteral("markdown"))
        return QuelboIcon("doc.richtext");
    static const QStringList web{QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("svg")};
    if (web.contains(extension))
        return QuelboIcon("globe");
    static const QStringList data{QStringLiteral("json"), QStringLiteral("toml"), QStringLiteral("yaml"),
                                  QStringLiteral("yml"), QStringLiteral("cfg"), QStringLiteral("ini")};
    if (data.contains(extension))
        return QuelboIcon("curlybraces");
    return QuelboIcon("doc");
}

QString QuelboProjectRow::fileSymbol() const { return fileSymbol(node.url); }

void QuelboProjectRow::paint(QPainter &painter, const QRectF &rect, const QWidget *device) const
{
    using namespace QuelboPanelRowPainting;
    const QRectF button = rect.adjusted(5, 0, -5, 0);
    if (isSelected)
        paintSelection(painter, button, ink);
    const QRectF content = button.adjusted(leadingPadding(), 0, -6, 0);
    qreal x = content.left();
    const qreal cy = content.center().y();
    const QColor icon = iconColour();
    if (node.isDirectory) {
        paintSymbol(painter, device, QRectF(x, cy - 6.5, 10, 13), isOpen ? QuelboIcon("chevron.down") : QuelboIcon("chevron.right"),
                    icon, 9, true);
        // The chevron takes 13 units, so a folder's name starts 13 further right than a file's at
        // the same depth. With `rect` starting at 0 and depth 1, a file's name starts at 47 and a
        // folder's at 60.
        x += 13;
        paintSymbol(painter, device, QRectF(x, cy - 6.5, 13, 13), QuelboIcon("folder"), icon, 11);
    } else {
        paintSymbol(painter, device, QRectF(x, cy - 6.5, 13, 13), fileSymbol(), icon, 11);
    }
    x += 13 + 5;
    qreal right = content.right();
    // Painted before the name, which may only use the width the badge leaves, less a gap of 5.
    if (showsBadge()) {
        const QFont badgeFont = QuelboStyle::font(QuelboTextSize::caption, QFont::Bold, true);
        const qreal width = textWidth(badgeText(), badgeFont);
        paintText(painter, QRectF(right - width, content.top(), width + 1, content.height()), badgeText(), badgeFont,
                  *badgeColour(), Qt::ElideNone);
        right -= width + 5;
    }
    const QFont nameFont = QuelboStyle::font(QuelboTextSize::body, node.isDirectory ? QFont::Medium : QFont::Normal);
    paintText(painter, QRectF(x, content.top(), right - x, content.height()), name(), nameFont, nameColour(), Qt::ElideMiddle);
}

void QuelboProjectEmptyFolderRow::paint(QPainter &painter, const QRectF &rect) const
{
    // Lines the text up with file names of the same depth: at depth 1 it starts at 5 + 18 + 24 =
    // 47.
    const QRectF content = rect.adjusted(5 + leadingPadding(), 0, -5 - 6, 0);
    QuelboPanelRowPainting::paintText(painter, content, text(), QuelboStyle::font(QuelboTextSize::body),
                                      ink.colour(QuelboColourRole::faint));
}
