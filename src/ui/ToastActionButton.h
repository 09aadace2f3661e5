#pragma once

#include "boards/ToastType.h"

#include <QToolButton>

#include <functional>

namespace pellor {

// A toast's action, drawn as a link: its title as plain text in the link
// colour, with no bezel whether the pointer rests on it, presses it or focus
// is on it; it runs the action when clicked. It is a widget of its own, laid
// over the room the bubble keeps for it, because the bubble lets every click
// through to what lies below it and would hide a button inside it from the
// pointer too.
class ToastActionButton : public QToolButton {
    Q_OBJECT

public:
    explicit ToastActionButton(QWidget* parent = nullptr);

    // Takes the toast's title and action; a toast without both has none to show.
    void setToast(const Toast& toast);
    bool hasAction() const { return bool(m_onAction); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_onAction;
};

} // namespace pellor
