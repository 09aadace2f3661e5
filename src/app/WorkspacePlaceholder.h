#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace pellor {

class BoardViewModel;
class ContentViewModel;
class IconButton;

// Stands in for the board workspace until it is built: the selected board's
// name, the three status tabs, the settings and invite buttons, and the
// button that brings back a hidden sidebar.
class WorkspacePlaceholder : public QWidget {
    Q_OBJECT

public:
    WorkspacePlaceholder(BoardViewModel& boards, ContentViewModel& content, QWidget* parent = nullptr);

    QLabel* boardName() const { return m_boardName; }
    QAbstractButton* tabButton(int index) const { return m_tabs.value(index); }
    IconButton* showSidebarButton() const { return m_showSidebar; }
    IconButton* settingsButton() const { return m_settings; }
    IconButton* inviteButton() const { return m_invite; }

private:
    void showBoard();
    void showTab();

    BoardViewModel& m_boards;
    ContentViewModel& m_content;
    QLabel* m_boardName;
    QList<QAbstractButton*> m_tabs;
    IconButton* m_showSidebar;
    IconButton* m_settings;
    IconButton* m_invite;
};

} // namespace pellor
