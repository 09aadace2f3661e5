#pragma once

#include "settings/BoardSettingsTab.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace pellor {

class AdvancedTabView;
class AuthState;
class BoardSettingsModel;
class BoardViewModel;
class GeneralTabView;
class ModelContext;
class SettingsTabBar;
class UsersTabView;

// The board settings window: the tab bar, the owner notice and the content of
// the tab shown, over the board selected in the main window (it follows the
// selection). Closing is the Advanced tab's after an archive or delete.
class BoardSettingsWindow : public QWidget {
    Q_OBJECT

public:
    BoardSettingsWindow(BoardViewModel& boards, AuthState& auth, ModelContext& context, BoardSettingsTab initialTab,
                        QWidget* parent = nullptr);

    BoardSettingsModel& model() const { return *m_model; }
    SettingsTabBar* tabBar() const { return m_tabBar; }
    QLabel* ownerNotice() const { return m_notice; }
    GeneralTabView* generalTab() const { return m_general; }
    UsersTabView* usersTab() const { return m_users; }
    AdvancedTabView* advancedTab() const { return m_advanced; }
    QWidget* shownTab() const;

    static constexpr QSize defaultSize{560, 520};

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    BoardSettingsModel* m_model;
    SettingsTabBar* m_tabBar;
    QLabel* m_notice;
    QStackedWidget* m_stack;
    GeneralTabView* m_general;
    UsersTabView* m_users;
    AdvancedTabView* m_advanced;
    bool m_appeared = false;
};

} // namespace pellor
