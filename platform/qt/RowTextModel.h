#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

// A view's rows that hold no texts of their own: the model asks a function for a cell's text as
// the view shows it, so that a list of every sample of an instrument costs next to nothing per
// row. Rows can be selected, not edited.
class RowTextModel : public QAbstractTableModel {
public:
    using CellText = std::function<QString(int row, int column)>;

    RowTextModel(QStringList captions, QObject* parent);

    // The view shows rows rows, whose texts come from text from now on.
    void Reset(int rows, CellText text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool Holds(const QModelIndex& index) const;

    QStringList Captions;
    int Rows = 0;
    CellText Text;
};
