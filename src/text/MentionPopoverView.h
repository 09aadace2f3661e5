#pragma once

#include "model/BoardUser.h"

#include <QWidget>

namespace pellor {

class Popover;

// The small card a clicked mention opens: the member's picture (or
// initials), name and e-mail.
class MentionPopoverView : public QWidget {
    Q_OBJECT

public:
    explicit MentionPopoverView(const BoardUser& user, QWidget* parent = nullptr);

    const BoardUser& user() const { return m_user; }

    // Opens the card for `user` in a transient popover below `area` (the
    // mention, in `anchor`'s coordinates), as wide as its text within 220 to
    // 260 points. The popover deletes itself once closed.
    static Popover* showBelow(const BoardUser& user, QWidget* anchor, const QRect& area);

    static constexpr int minimumWidth = 220;
    static constexpr int maximumWidth = 260;
    static constexpr int avatarSize = 48;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BoardUser m_user;
};

} // namespace pellor
