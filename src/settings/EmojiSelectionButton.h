#pragma once

#include "ui/Popover.h"
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;

namespace pellor {


// The square emoji button beside a board-name field, with a small clear
// button while an emoji is set. Pressing it tells the owner (`tapped`, so it
// can wait for the pick and focus its field) and opens the emoji palette; the
// picked emoji is typed into the name field, whose change handler moves it
// here. The button never sets the emoji itself.
class EmojiSelectionButton : public QWidget {
    Q_OBJECT

public:
    explicit EmojiSelectionButton(int size = 32, QWidget* parent = nullptr);

    void setEmoji(const std::optional<QString>& emoji);
    const std::optional<QString>& emoji() const { return m_emoji; }
    // The field the palette types into.
    void setTarget(QLineEdit* field) { m_target = field; }

    QAbstractButton* mainButton() const { return m_main; }
    QAbstractButton* clearButton() const { return m_clear; }
    Popover* palette() const { return m_popover; }

    // What a press does: `tapped`, then the palette.
    void press();

signals:
    void tapped();
    void cleared();

private:
    void refresh();

    int m_size;
    std::optional<QString> m_emoji;
    QAbstractButton* m_main;
    QAbstractButton* m_clear;
    QPointer<QLineEdit> m_target;
    QPointer<Popover> m_popover;
};

} // namespace pellor
