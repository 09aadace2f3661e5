#pragma once

#include "sidebar/SidebarMode.h"

#include <QList>
#include "ui/Popover.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace pellor {

class Popover;

// The sidebar's title line. In active mode the title is a button with a
// chevron that opens a small menu of commands below it; in archived mode it
// is plain text.
class SidebarMainHeader : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal chevronTurn READ chevronTurn WRITE setChevronTurn)

public:
    struct MenuItem {
        QString title;
        QString iconName; // empty: no icon
        std::function<void()> action;
        bool showsChevron = true;
    };
    struct MenuSection {
        QList<MenuItem> items;
    };
    // Asked each time the menu opens, so the commands follow the signed-in state.
    using MenuProvider = std::function<QList<MenuSection>()>;

    SidebarMainHeader(MenuProvider menu, int contentLeadingInset, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void setSidebarMode(SidebarMode mode);
    SidebarMode sidebarMode() const { return m_mode; }
    bool isMenuPresented() const { return m_menu && m_menu->isVisible(); }
    Popover* menuPopover() const { return m_menu; }

    // Opens or closes the menu (active mode only).
    void toggleMenu();
    // The title button's area, where a click toggles the menu.
    QRect titleButtonRect() const;
    bool isTitleHovered() const { return m_hovered; }

    qreal chevronTurn() const { return m_chevronTurn; }
    void setChevronTurn(qreal turn);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont titleFont() const;
    void openMenu();
    void turnChevron(bool open);

    MenuProvider m_menuProvider;
    int m_leadingInset;
    QString m_title;
    SidebarMode m_mode = SidebarMode::active;
    QPointer<Popover> m_menu;
    bool m_hovered = false;
    qreal m_chevronTurn = 0;
};

} // namespace pellor
