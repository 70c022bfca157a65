#include "platform/qt/ComboItems.h"

#include "platform/core/StringList.h"
#include "platform/qt/QtText.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QVariant>
#include <string>
#include <string_view>
#include <vector>

namespace {
// The box's property that holds a hash of the texts it was last given.
constexpr const char* ItemsHash = "zumarItemsHash";

qulonglong HashOf(const StringList& list) {
    uint64_t hash = static_cast<uint64_t>(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        hash = (hash ^ HashText(list[i], false)) * 0x9E3779B97F4A7C15ull;
    return hash;
}

// A box's items as one run of UTF-8 texts: a QStandardItem per text costs several times the text
// itself, and a box may list every sample of an instrument. Items can still be added, renamed
// and removed through the box.
class TextItems : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void Append(const StringList& list) {
        if (list.Count() == 0)
            return;
        const int first = Count();
        beginInsertRows({}, first, first + list.Count() - 1);
        size_t bytes = Bytes.size();
        for (int i = 0; i < list.Count(); ++i)
            bytes += list[i].size();
        Bytes.reserve(bytes);
        Ends.reserve(Ends.size() + static_cast<size_t>(list.Count()));
        for (int i = 0; i < list.Count(); ++i) {
            Bytes += list[i];
            Ends.push_back(Bytes.size());
        }
        endInsertRows();
    }

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : Count();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!Holds(index) || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return ToQt(Text(index.row()));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return Holds(index) ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!Holds(index) || (role != Qt::DisplayRole && role != Qt::EditRole))
            return false;
        Replace(index.row(), 1, {FromQt(value.toString())});
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        return true;
    }
    bool insertRows(int row, int count, const QModelIndex& parent) override {
        if (parent.isValid() || row < 0 || row > Count() || count <= 0)
            return false;
        beginInsertRows({}, row, row + count - 1);
        Replace(row, 0, std::vector<std::string>(static_cast<size_t>(count)));
        endInsertRows();
        return true;
    }
    bool removeRows(int row, int count, const QModelIndex& parent) override {
        if (parent.isValid() || row < 0 || count <= 0 || row + count > Count())
            return false;
        beginRemoveRows({}, row, row + count - 1);
        Replace(row, count, {});
        if (Ends.empty()) { // a box cleared gives its memory back
            Bytes = std::string();
            Ends = std::vector<size_t>();
        }
        endRemoveRows();
        return true;
    }

private:
    int Count() const { return static_cast<int>(Ends.size()); }
    bool Holds(const QModelIndex& index) const {
        return index.isValid() && !index.parent().isValid() && index.row() < Count();
    }
    size_t Start(int row) const { return row == 0 ? 0 : Ends[static_cast<size_t>(row) - 1]; }
    std::string_view Text(int row) const {
        const size_t start = Start(row);
        return std::string_view(Bytes).substr(start, Ends[static_cast<size_t>(row)] - start);
    }
    // Puts the texts in place of the count items from row on.
    void Replace(int row, int count, const std::vector<std::string>& texts) {
        const size_t start = Start(row);
        const size_t end = Start(row + count);
        std::string joined;
        std::vector<size_t> ends;
        for (const std::string& text : texts) {
            joined += text;
            ends.push_back(start + joined.size());
        }
        Bytes.replace(start, end - start, joined);
        const auto first = Ends.begin() + row;
        const auto later = Ends.erase(first, first + count);
        for (auto i = later; i != Ends.end(); ++i)
            *i = *i - (end - start) + joined.size();
        Ends.insert(Ends.begin() + row, ends.begin(), ends.end());
    }

    std::string Bytes;        // the texts, one after another
    std::vector<size_t> Ends; // where each text ends in Bytes
};
} // namespace

void SetComboItems(QComboBox& box, const StringList& list) {
    // Comparing the items themselves costs nearly as much as setting them: a hash of the texts
    // the box was last given tells instead.
    const qulonglong hash = HashOf(list);
    const QVariant held = box.property(ItemsHash);
    if (held.isValid() && held.toULongLong() == hash && box.count() == list.Count())
        return;
    auto* items = dynamic_cast<TextItems*>(box.model());
    if (!items) {
        box.clear();
        items = new TextItems(&box);
        box.setModel(items);
    }
    box.clear();
    items->Append(list);
    box.setProperty(ItemsHash, hash);
}
