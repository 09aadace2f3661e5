#pragma once

#include "model/BoardUser.h"
#include "ui/Popover.h"

#include <QAbstractButton>
#include <QPointer>

#include <optional>

namespace pellor {

class AnimatedLevel;
class AssigneeSelectionMenu;
class WorkspaceViewModel;

// The header's assignee filter: the chosen member's avatar (or a person, with
// a question mark while filtering unassigned items), a dot while a filter is
// on, and a popover listing the members to filter by.
class AssigneeFilterButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit AssigneeFilterButton(WorkspaceViewModel& workspace, QWidget* parent = nullptr);

    // What the button is showing, read by tests.
    enum class Face { person, unassigned, member };
    Face face() const;
    bool isFilterActive() const;
    Popover* popover() const { return m_popover; }
    AssigneeSelectionMenu* menu() const;
    bool isShowingAssigneeFilter() const { return m_popover && m_popover->isVisible(); }

    static QString helpText(bool filteringUnassigned, const std::optional<QUuid>& chosenUserId,
                            const std::optional<BoardUser>& chosenMember);

    QSize sizeHint() const override { return {32 + 4, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    void togglePopover();
    std::optional<BoardUser> chosenMember() const;

    WorkspaceViewModel& m_workspace;
    QPointer<Popover> m_popover;
    AnimatedLevel* m_hover;
};

} // namespace pellor
