/*
 * Lets the user pick one name from a list and reports its row. A caller fills the list with
 * SetItems, runs the dialog and reads ItemIndex after it was accepted. Showing the dialog disables
 * OK, a change of selection enables it, and both ways of accepting check the selection again.
 */
#include "app/ChooseInstForm.h"

#include "platform/core/StringList.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtText.h"

#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

TForm3* Form3 = nullptr;

namespace {
// Items of a fixed height, whatever the font.
class FixedHeightItems : public QStyledItemDelegate {
public:
    FixedHeightItems(int height, QObject* parent) : QStyledItemDelegate(parent), Height(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Replaces just the height: an item that asks for 120 by 20 pixels gets 120 by 16 when
        // Height is 16.
        size.setHeight(Height);
        return size;
    }

private:
    int Height;
};
} // namespace

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Choose instrument"));
    KeepAbove(*this);
    resize(307, 216);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ListBox1 = new QListWidget(this);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setUniformItemSizes(true);
    // The view does not own its delegate, so the list box is made its parent to delete it.
    ListBox1->setItemDelegate(new FixedHeightItems(16, ListBox1));
    column->addWidget(ListBox1, 1);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setEnabled(false);
    Button1->setAutoDefault(false);
    column->addWidget(Button1);

    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TForm3::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TForm3::ListBox1DblClick);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
}

void TForm3::SetItems(const StringList& names) {
    ListBox1->clear();
    for (int i = 0; i < names.Count(); ++i)
        ListBox1->addItem(ToQt(names[i]));
    ListBox1->setCurrentRow(-1);
    ListBox1->clearSelection();
}

int TForm3::ItemIndex() const {
    // Reads the selection and not the current row, because a list can have a current item that is
    // not selected.
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    return selected.isEmpty() ? -1 : ListBox1->row(selected.front());
}

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm3::FormShow() {
    Button1->setEnabled(false);
}

void TForm3::ListBox1Click() {
    // Also runs when the selection is emptied, so Button1Click must still test for -1.
    Button1->setEnabled(true);
}

void TForm3::Button1Click() {
    if (ItemIndex() != -1)
        accept();
}

void TForm3::ListBox1DblClick() {
    if (ItemIndex() != -1)
        accept();
}
