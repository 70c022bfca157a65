#include "platform/qt/ComboItems.h"

#include "platform/core/StringList.h"
#include "platform/qt/QtText.h"

#include <QComboBox>
#include <QStringList>
#include <QVariant>

namespace {
// The box's property that holds a hash of the texts it was last given.
constexpr const char* ItemsHash = "zumarItemsHash";

qulonglong HashOf(const StringList& list) {
    uint64_t hash = static_cast<uint64_t>(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        hash = (hash ^ HashText(list[i], false)) * 0x9E3779B97F4A7C15ull;
    return hash;
}
} // namespace

void SetComboItems(QComboBox& box, const StringList& list) {
    // Comparing the items themselves costs nearly as much as setting them: a hash of the texts
    // the box was last given tells instead.
    const qulonglong hash = HashOf(list);
    const QVariant held = box.property(ItemsHash);
    if (held.isValid() && held.toULongLong() == hash && box.count() == list.Count())
        return;
    QStringList texts;
    texts.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        texts << ToQt(list[i]);
    box.clear();
    box.addItems(texts);
    box.setProperty(ItemsHash, hash);
}
