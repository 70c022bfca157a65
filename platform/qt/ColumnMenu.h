#pragma once

#include <QMenu>

#include <vector>

// A menu whose items may start new columns: an action marked with SetColumnBreak begins a
// column, as a menu item's break does in other class libraries. A menu without marked actions
// is a plain QMenu. With them, the menu lays out, draws and runs its items itself, each drawn
// as the style draws a menu item; the actions stay the menu's own (actions(), trigger()).
// Items with submenus are drawn but open nothing in that mode.
class ColumnMenu : public QMenu {
    Q_OBJECT
public:
    explicit ColumnMenu(const QString& title, QWidget* parent = nullptr);

    static void SetColumnBreak(QAction* action, bool startsColumn);
    static bool StartsColumn(const QAction* action);

    // The item's rectangle in the menu; empty for an action the menu does not show.
    QRect ItemRect(const QAction* action) const;
    QAction* ItemAt(QPoint pos) const;
    QAction* CurrentItem() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Item {
        QAction* Action;
        QRect Rect;
        int Column;
    };

    bool HasColumns() const;
    const std::vector<Item>& Items() const;
    void Invalidate();
    void Highlight(QAction* action);
    void Trigger(QAction* action);
    // The next selectable item from the current one: along its column (step -1 or 1), or into
    // the neighbouring column (columnStep -1 or 1) at the nearest height. Null when none.
    QAction* Step(int step, int columnStep) const;
    static bool Selectable(const QAction* action);

    mutable std::vector<Item> Laid;
    mutable QSize LaidSize;
    mutable int TabWidth = 0;
    mutable int IconWidth = 0;
    mutable bool LaidOut = false;
    QAction* Current = nullptr;
};
