#pragma once

#include "model/BoardUser.h"

#include <QWidget>

namespace pellor {

// The small card a clicked mention opens: the member's picture (or
// initials), name and e-mail.
class MentionPopoverView : public QWidget {
    Q_OBJECT

public:
    explicit MentionPopoverView(const BoardUser& user, QWidget* parent = nullptr);

    const BoardUser& user() const { return m_user; }

    static constexpr int maximumWidth = 260;
    static constexpr int avatarSize = 48;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BoardUser m_user;
};

} // namespace pellor
