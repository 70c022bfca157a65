/*
 * Shows a menu's items in side-by-side columns, with its own layout, painting, highlight, mouse
 * and key handling. Items() computes the layout on demand and caches it; HasColumns, asked at the
 * start of nearly every handler, thereby brings it up to date and decides between this code and
 * plain QMenu behaviour. The highlighted item is held in Current, which mouse moves, presses and
 * arrow keys set through Highlight, and which a release or Enter hands to Trigger. Changes to
 * actions, breaks, font or style go through Invalidate, so that no handler works from old
 * rectangles.
 */
#include "platform/qt/ColumnMenu.h"

#include <QActionEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionMenuItem>
#include <QWidgetAction>

#include <algorithm>
#include <cstdlib>

namespace {
// The break is kept on the action itself, so an action shared by several menus starts a column in
// each of them.
const char* const BreakProperty = "columnBreak";
} // namespace

ColumnMenu::ColumnMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
    // An item made active by the menu itself (setActiveAction, a submenu opened by a key) is
    // the highlighted one.
    connect(this, &QMenu::hovered, this, [this](QAction* action) {
        // Highlight sets Current before it emits hovered, so its own signal ends at this
        // comparison. Without columns QMenu tracks the active item itself.
        if (HasColumns() && action != Current && Selectable(action)) {
            Current = action;
            update();
        }
    });
}

void ColumnMenu::SetColumnBreak(QAction* action, bool startsColumn) {
    if (StartsColumn(action) == startsColumn)
        return;
    action->setProperty(BreakProperty, startsColumn);
    // Each menu that shows the action has cached a layout with the old break.
    for (QObject* holder : action->associatedObjects())
        if (auto* menu = qobject_cast<ColumnMenu*>(holder))
            menu->Invalidate();
}

bool ColumnMenu::StartsColumn(const QAction* action) {
    return action->property(BreakProperty).toBool();
}

bool ColumnMenu::Selectable(const QAction* action) {
    return action != nullptr && action->isVisible() && action->isEnabled() &&
           !action->isSeparator();
}

// Returns the items in action order, which is column by column and top down within a column. The
// vector stays as it is until Invalidate, so callers may point into it while they only read.
const std::vector<ColumnMenu::Item>& ColumnMenu::Items() const {
    if (LaidOut)
        return Laid;
    LaidOut = true;
    Laid.clear();
    QStyleOption base;
    base.initFrom(this);
    const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, &base, this);
    const int hMargin = style()->pixelMetric(QStyle::PM_MenuHMargin, &base, this);
    const int vMargin = style()->pixelMetric(QStyle::PM_MenuVMargin, &base, this);
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, &base, this);
    const QFontMetrics metrics = fontMetrics();

    // The shortcut column and the icon column are shared by all items.
    TabWidth = 0;
    IconWidth = 0;
    for (QAction* action : actions()) {
        // Separators and widget actions have no label, icon or shortcut to line up with the
        // others.
        if (!action->isVisible() || action->isSeparator() || qobject_cast<QWidgetAction*>(action))
            continue;
        if (!action->icon().isNull())
            IconWidth = std::max(IconWidth, icon + 4);
        const QString text = action->text();
        // Text after a tab stands for the shortcut and takes precedence over the action's own key
        // sequence.
        const qsizetype tab = text.indexOf(u'\t');
        if (tab >= 0)
            TabWidth = std::max(TabWidth, metrics.horizontalAdvance(text.mid(tab + 1)));
        else if (!action->shortcut().isEmpty())
            TabWidth = std::max(TabWidth, metrics.horizontalAdvance(action->shortcut().toString(
                                              QKeySequence::NativeText)));
    }

    int column = -1;
    for (QAction* action : actions()) {
        if (!action->isVisible() || qobject_cast<QWidgetAction*>(action))
            continue;
        // The first shown item opens column 0 whether marked or not, so a mark there makes no
        // empty column. With five items and the third marked, the columns are 0, 0, 1, 1, 1. A
        // mark on a hidden item has no effect, since the item was skipped above.
        if (Laid.empty() || StartsColumn(action))
            ++column;
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        option.reservedShortcutWidth = TabWidth;
        option.maxIconWidth = IconWidth;
        // A separator gives the style this token size; its final height comes from
        // sizeFromContents.
        QSize size(2, 2);
        if (!action->isSeparator()) {
            QString text = action->text();
            if (const qsizetype tab = text.indexOf(u'\t'); tab >= 0)
                text = text.left(tab);
            // Only the label is measured here; the width of the shortcut part is added once per
            // column below.
            size = QSize(option.fontMetrics
                             .boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, text)
                             .width(),
                         std::max(option.fontMetrics.height(), metrics.height()));
            if (!action->icon().isNull())
                size.setHeight(std::max(size.height(), icon));
        }
        size = style()->sizeFromContents(QStyle::CT_MenuItem, &option, size, this);
        // The rectangle holds just a size for now, because its place and width depend on the whole
        // column.
        Laid.push_back({action, QRect(QPoint(0, 0), size), column});
    }

    // Columns side by side, each as wide as its widest item; items from the top down.
    int x = frame + hMargin;
    int bottom = frame + vMargin;
    for (int c = 0; c <= column; ++c) {
        int width = 0;
        // For items 80 and 100 wide and a shortcut width of 40, the column becomes 140 wide, and
        // the next one starts 140 further right.
        for (const Item& item : Laid)
            if (item.Column == c)
                width = std::max(width, item.Rect.width() + TabWidth);
        int y = frame + vMargin;
        for (Item& item : Laid)
            if (item.Column == c) {
                // Every item gets the full column width, so the highlight and the mouse area reach
                // from edge to edge.
                item.Rect = QRect(x, y, width, item.Rect.height());
                y += item.Rect.height();
            }
        // The tallest column sets the height of the menu.
        bottom = std::max(bottom, y);
        x += width;
    }
    LaidSize = style()->sizeFromContents(
        QStyle::CT_Menu, &base, QSize(x + hMargin + frame, bottom + vMargin + frame), this);
    return Laid;
}

bool ColumnMenu::HasColumns() const {
    const std::vector<Item>& items = Items();
    // Column numbers never fall along the list, so the last item has the highest one.
    return !items.empty() && items.back().Column > 0;
}

void ColumnMenu::Invalidate() {
    // Laid out again when next asked; at once only while shown.
    LaidOut = false;
    if (!isVisible())
        return;
    // A shown menu keeps its size unless told otherwise; sizeHint gives the new one, as HasColumns
    // has just laid the items out.
    if (HasColumns())
        resize(sizeHint());
    update();
}

QRect ColumnMenu::ItemRect(const QAction* action) const {
    if (!HasColumns())
        return actionGeometry(const_cast<QAction*>(action));
    for (const Item& item : Items())
        if (item.Action == action)
            return item.Rect;
    // Empty for an action that is hidden, a widget action or not in this menu.
    return {};
}

QAction* ColumnMenu::ItemAt(QPoint pos) const {
    if (!HasColumns())
        return actionAt(pos);
    // The result may be a separator or a disabled item, so callers check Selectable before they
    // highlight it.
    for (const Item& item : Items())
        if (item.Rect.contains(pos))
            return item.Action;
    return nullptr;
}

QAction* ColumnMenu::CurrentItem() const {
    // Current is kept up to date only while there are columns.
    return HasColumns() ? Current : activeAction();
}

QSize ColumnMenu::sizeHint() const {
    if (!HasColumns())
        return QMenu::sizeHint();
    // Valid at this point because HasColumns has run the layout.
    return LaidSize;
}

void ColumnMenu::paintEvent(QPaintEvent* event) {
    if (!HasColumns()) {
        QMenu::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionMenuItem panel;
    panel.initFrom(this);
    panel.state = QStyle::State_None;
    panel.checkType = QStyleOptionMenuItem::NotCheckable;
    panel.maxIconWidth = 0;
    panel.reservedShortcutWidth = 0;
    style()->drawPrimitive(QStyle::PE_PanelMenu, &panel, &painter, this);
    panel.menuItemType = QStyleOptionMenuItem::EmptyArea;
    panel.rect = rect();
    panel.menuRect = rect();
    style()->drawControl(QStyle::CE_MenuEmptyArea, &panel, &painter, this);

    for (const Item& item : Items()) {
        QStyleOptionMenuItem option;
        initStyleOption(&option, item.Action);
        option.rect = item.Rect;
        option.menuRect = rect();
        option.reservedShortcutWidth = TabWidth;
        option.maxIconWidth = IconWidth;
        // The selected state follows Current alone, whatever initStyleOption has put there.
        option.state &= ~QStyle::State_Selected;
        if (item.Action == Current && Selectable(item.Action))
            option.state |= QStyle::State_Selected;
        painter.setClipRect(item.Rect);
        style()->drawControl(QStyle::CE_MenuItem, &option, &painter, this);
    }
    // The frame goes round the whole menu, so the clip to the last item must be lifted first.
    painter.setClipping(false);

    QStyleOptionFrame frame;
    frame.rect = rect();
    frame.palette = palette();
    frame.state = QStyle::State_None;
    frame.lineWidth = style()->pixelMetric(QStyle::PM_MenuPanelWidth, &frame, this);
    frame.midLineWidth = 0;
    if (frame.lineWidth > 0)
        style()->drawPrimitive(QStyle::PE_FrameMenu, &frame, &painter, this);
}

void ColumnMenu::Highlight(QAction* action) {
    if (action == Current)
        return;
    // Set before the signal, so that a slot asking CurrentItem gets the new item and the
    // constructor's handler finds nothing to do.
    Current = action;
    if (action != nullptr)
        emit hovered(action);
    update();
}

void ColumnMenu::Trigger(QAction* action) {
    // Also covers Enter with nothing highlighted, where action is null. An item with a submenu is
    // not run.
    if (!Selectable(action) || action->menu() != nullptr)
        return;
    // As a menu does: close this menu and the menus it opened from, then run the action.
    QPointer<QAction> held(action);
    // The chain is gathered before anything is hidden. Hiding can run code that deletes menus or
    // the action, hence the guarded pointers; from here on no member is used, and callers do
    // nothing after Trigger.
    std::vector<QPointer<QMenu>> chain;
    for (QMenu* menu = this; menu != nullptr; menu = qobject_cast<QMenu*>(menu->parentWidget()))
        chain.emplace_back(menu);
    for (const QPointer<QMenu>& menu : chain)
        if (menu)
            menu->hide();
    if (!held)
        return;
    held->activate(QAction::Trigger); // QMenu passes it on as its triggered signal
}

// Returns the item an arrow key leads to, or null when there is none; it does not move the
// highlight itself.
QAction* ColumnMenu::Step(int step, int columnStep) const {
    const std::vector<Item>& items = Items();
    const auto at = std::find_if(items.begin(), items.end(),
                                 [this](const Item& item) { return item.Action == Current; });
    // Also reached when Current is no longer among the shown items.
    if (at == items.end()) {
        if (columnStep != 0)
            return nullptr;
        // Nothing highlighted yet: Down takes the first item, Up the last.
        for (size_t k = 0; k < items.size(); ++k) {
            const Item& item = items[step > 0 ? k : items.size() - 1 - k];
            if (Selectable(item.Action))
                return item.Action;
        }
        return nullptr;
    }
    if (columnStep == 0) {
        // Along the column, round from its end to its start.
        std::vector<const Item*> column;
        for (const Item& item : items)
            if (item.Column == at->Column)
                column.push_back(&item);
        const auto self = std::find(column.begin(), column.end(), &*at) - column.begin();
        const auto n = static_cast<std::ptrdiff_t>(column.size());
        for (std::ptrdiff_t k = 1; k < n; ++k) {
            // The remainder of a negative number is negative in C++, hence the added n. From item
            // 0 of 4 with step -1, k = 1 gives -1, then 3, the last item. Since k stays below n,
            // the search never comes back to the starting item.
            const Item* item = column[((self + step * k) % n + n) % n];
            if (Selectable(item->Action))
                return item->Action;
        }
        return nullptr;
    }
    // Into the neighbouring column, at the item nearest in height.
    const int target = at->Column + columnStep;
    // A target before the first or past the last column matches no item, so sideways steps do not
    // wrap round.
    const int middle = at->Rect.center().y();
    QAction* best = nullptr;
    int distance = 0;
    for (const Item& item : items) {
        if (item.Column != target || !Selectable(item.Action))
            continue;
        const int d = std::abs(item.Rect.center().y() - middle);
        // On a tie the upper item wins, as items run from the top down: from a middle of 50,
        // centres at 40 and 60 are both 10 away, and 40 is kept.
        if (best == nullptr || d < distance) {
            best = item.Action;
            distance = d;
        }
    }
    return best;
}

void ColumnMenu::mouseMoveEvent(QMouseEvent* event) {
    if (!HasColumns()) {
        QMenu::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (rect().contains(pos)) {
        QAction* action = ItemAt(pos);
        // Over a separator, a disabled item or the margin nothing is highlighted.
        Highlight(Selectable(action) ? action : nullptr);
        event->accept();
        return;
    }
    Highlight(nullptr);
    QMenu::mouseMoveEvent(event); // the menus this one opened from follow the mouse
}

void ColumnMenu::mousePressEvent(QMouseEvent* event) {
    if (!HasColumns() || !rect().contains(event->position().toPoint())) {
        QMenu::mousePressEvent(event);
        return;
    }
    QAction* action = ItemAt(event->position().toPoint());
    // A click without a move before it needs this, since the release runs only the item that is
    // Current.
    Highlight(Selectable(action) ? action : nullptr);
    event->accept();
}

void ColumnMenu::mouseReleaseEvent(QMouseEvent* event) {
    if (!HasColumns() || !rect().contains(event->position().toPoint())) {
        QMenu::mouseReleaseEvent(event);
        return;
    }
    // Only the item the mouse has been on runs: the release that opened the menu does not.
    QAction* action = ItemAt(event->position().toPoint());
    event->accept();
    if (action != nullptr && action == Current)
        Trigger(action);
}

void ColumnMenu::keyPressEvent(QKeyEvent* event) {
    if (!HasColumns()) {
        QMenu::keyPressEvent(event);
        return;
    }
    QAction* next = nullptr;
    switch (event->key()) {
    case Qt::Key_Up:
        next = Step(-1, 0);
        break;
    case Qt::Key_Down:
        next = Step(1, 0);
        break;
    case Qt::Key_Right:
        next = Step(0, 1);
        break;
    case Qt::Key_Left:
        next = Step(0, -1);
        // Null here means that no column to the left has an item to go to, or that nothing is
        // highlighted.
        if (next == nullptr) {
            QMenu::keyPressEvent(event); // from the first column back to the parent menu
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        // Current is this class's own highlight, so these keys are handled here and not passed to
        // QMenu.
        Trigger(Current);
        return;
    default:
        QMenu::keyPressEvent(event);
        return;
    }
    // With nowhere to go, the highlight stays and the key still counts as used.
    if (next != nullptr)
        Highlight(next);
    event->accept();
}

void ColumnMenu::leaveEvent(QEvent* event) {
    if (HasColumns())
        Highlight(nullptr);
    QMenu::leaveEvent(event);
}

void ColumnMenu::actionEvent(QActionEvent* event) {
    QMenu::actionEvent(event);
    // A removed action may be deleted soon after, so Current must not keep pointing to it.
    if (event->type() == QEvent::ActionRemoved && event->action() == Current)
        Current = nullptr;
    // Added and changed actions matter as well: a new text, icon or visibility alters the sizes
    // and possibly the columns.
    Invalidate();
}

void ColumnMenu::changeEvent(QEvent* event) {
    QMenu::changeEvent(event);
    // Both supply the measurements in the cached layout.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        Invalidate();
}
