#pragma once

#include "sidebar/SidebarMode.h"

#include <QWidget>

#include <functional>

namespace pellor {

class SidebarMainHeader;

// The header as the sidebar places it: a rule, the 47 px title line, a
// rule. Its menu offers "New Board" always and "Join Board" while signed in.
class SidebarHeaderSection : public QWidget {
    Q_OBJECT

public:
    SidebarHeaderSection(std::function<bool()> isLoggedIn, QWidget* parent = nullptr);

    SidebarMainHeader* mainHeader() const { return m_header; }
    void setTitle(const QString& title);
    void setSidebarMode(SidebarMode mode);

    static constexpr int titleLineHeight = 47;

signals:
    void newBoardRequested();
    void joinBoardRequested();

private:
    std::function<bool()> m_isLoggedIn;
    SidebarMainHeader* m_header;
};

} // namespace pellor
