#pragma once

#include "ui/IconButton.h"
#include "ui/Popover.h"

#include <QPointer>

namespace pellor {


// The editor's emoji button: opens the emoji palette; the picked emoji goes
// into its text view (or, without one, the control that had keyboard focus).
class EmojiPickerView : public IconButton {
    Q_OBJECT

public:
    explicit EmojiPickerView(QWidget* parent = nullptr);

    // The text view the picked emoji goes into, whichever control has focus
    // when the palette opens (the button itself, reached with the keys).
    void setTarget(QWidget* textView) { m_textView = textView; }

    Popover* palette() const { return m_popover; }
    void openPalette();

    // Opens the palette under `anchor`; the picked emoji goes into `target`.
    // The popover deletes itself when it closes.
    static Popover* showPalette(QWidget* anchor, QWidget* target);
    // Puts `emoji` into `target` at its caret, as typing would.
    static void insertInto(QWidget* target, const QString& emoji);

private:
    QPointer<Popover> m_popover;
    QPointer<QWidget> m_textView;
    QPointer<QWidget> m_target;
};

} // namespace pellor
