#pragma once

#include "apps/quelbo/editor/core/QuelboOutlineSymbol.h"
#include "libs/utilities/QuelboRowListModel.h"

// One symbol of the outline list and its place-independent key: kind,
// depth and name, and which of the symbols alike it is. A line typed above
// a symbol moves it without changing its key.
struct QuelboOutlineRow {
    QuelboOutlineSymbol symbol;
    QString key;
    bool operator==(const QuelboOutlineRow &) const = default;
};

// A file's outline as a list model, one row per symbol in source order. A
// new outline of the same file inserts, removes and changes only the
// symbols that differ, so the list keeps its place and its chosen symbol.
// The display text (for type-ahead) is the symbol's name.
class QuelboOutlineListModel : public QuelboRowListModel<QuelboOutlineRow> {
public:
    enum Role { DepthRole = Qt::UserRole + 1, LineRole };

    explicit QuelboOutlineListModel(QObject *parent = nullptr);

    // "def load(path) — line 12".
    static QString tooltip(const QuelboOutlineSymbol &symbol);

    void setSymbols(const QList<QuelboOutlineSymbol> &symbols);
    const QuelboOutlineSymbol &symbolAt(int row) const { return rowAt(row).symbol; }
    std::optional<int> rowOfSymbol(const QString &symbolID) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
