#pragma once

#include "model/BoardUser.h"
#include "ui/AnimatedLevel.h"

#include <QWidget>

#include <optional>

namespace pellor {

// One member of the members card: a round avatar in the role's colours with
// the address's initial, the address, an optional line under it, a "You"
// badge for the signed-in user and the role badge. Its context menu shows the
// address and, for the owner looking at another member, "Remove User" and
// "Transfer Ownership" (the row only asks; the Users tab acts). The row takes
// the focus; the menu key and Shift+F10 open its menu there, and a row that
// the keys reached draws the focus ring round itself.
class MemberRow : public QWidget {
    Q_OBJECT

public:
    struct Options {
        bool isCurrentUser = false;
        std::optional<QString> metadata;
        bool showDivider = false;
        bool currentUserIsOwner = false;
    };

    MemberRow(BoardUser user, Options options, QWidget* parent = nullptr);

    const BoardUser& user() const { return m_user; }
    const Options& options() const { return m_options; }
    // The titles of the context menu's entries, the address first.
    QStringList menuEntries() const;
    bool offersActions() const { return m_options.currentUserIsOwner && !m_options.isCurrentUser; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void removeRequested(const pellor::BoardUser& user);
    void transferRequested(const pellor::BoardUser& user);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void openMenu(const QPoint& globalPos);
    // Where a menu opened from the keyboard goes: below the address, so the
    // row it acts on stays in sight.
    QPoint keyboardMenuPosition() const;

    BoardUser m_user;
    Options m_options;
    AnimatedLevel* m_hover = AnimatedLevel::repainting(this, Motion::hoverHighlight());
};

} // namespace pellor
