/*
 * Serves a table view from a row count and a text function that one reset replaces together. It
 * answers for top-level cells only, and the texts and flags share one check of the index.
 */
#include "platform/qt/RowTextModel.h"

#include <utility>

RowTextModel::RowTextModel(QStringList captions, QObject* parent)
    : QAbstractTableModel(parent), Captions(std::move(captions)) {}

void RowTextModel::Reset(int rows, CellText text) {
    // Both members change between begin and end, so an attached view drops its old indexes and
    // never asks the new function for a row of the old count.
    beginResetModel();
    Rows = rows;
    Text = std::move(text);
    endResetModel();
}

int RowTextModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Rows;
}

int RowTextModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Captions.size());
}

bool RowTextModel::Holds(const QModelIndex& index) const {
    return index.isValid() && index.model() == this && !index.parent().isValid() &&
           index.row() < Rows && index.column() < Captions.size();
}

QVariant RowTextModel::data(const QModelIndex& index, int role) const {
    // Text is empty until the first Reset, and calling an empty std::function would throw.
    if (!Holds(index) || (role != Qt::DisplayRole && role != Qt::EditRole) || !Text)
        return {};
    return Text(index.row(), index.column());
}

QVariant RowTextModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= Captions.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return Captions[section];
}

Qt::ItemFlags RowTextModel::flags(const QModelIndex& index) const {
    return Holds(index) ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                        : Qt::NoItemFlags;
}
