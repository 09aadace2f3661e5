#pragma once

#include <QWidget>

namespace pellor {

class ContentViewModel;
class IconButton;

// Stands in for the rail until it is built: the switch between active and
// archived boards and the account button, in a narrow column.
class RailPlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit RailPlaceholder(ContentViewModel& content, QWidget* parent = nullptr);

    IconButton* activeBoardsButton() const { return m_active; }
    IconButton* archivedBoardsButton() const { return m_archived; }
    IconButton* accountButton() const { return m_account; }

    static constexpr int railWidth = 56;
    static constexpr int topInset = 20;

private:
    void showMode();

    ContentViewModel& m_content;
    IconButton* m_active;
    IconButton* m_archived;
    IconButton* m_account;
};

} // namespace pellor
