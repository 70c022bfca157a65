#pragma once

#include <QLabel>
#include <functional>

// A word-wrapped label drawn as a link (blue, underlined, hand cursor) that reports left clicks.
// Its text is shown as plain text.
class LinkLabel : public QLabel {
public:
    explicit LinkLabel(QWidget* parent = nullptr);

    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
