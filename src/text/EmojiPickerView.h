#pragma once

#include "ui/IconButton.h"
#include "ui/Popover.h"

#include <QPointer>

namespace pellor {


// The editor's emoji button: opens the emoji palette; the picked emoji goes
// into the text view that had keyboard focus.
class EmojiPickerView : public IconButton {
    Q_OBJECT

public:
    explicit EmojiPickerView(QWidget* parent = nullptr);

    Popover* palette() const { return m_popover; }
    void openPalette();

    // Opens the palette under `anchor`; the picked emoji goes into `target`.
    // The popover deletes itself when it closes.
    static Popover* showPalette(QWidget* anchor, QWidget* target);
    // Puts `emoji` into `target` at its caret, as typing would.
    static void insertInto(QWidget* target, const QString& emoji);

private:
    QPointer<Popover> m_popover;
    QPointer<QWidget> m_target;
};

} // namespace pellor
