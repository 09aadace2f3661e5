#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>

namespace pellor {

// The row above the assignee picker's list that undoes a choice: "Remove
// Assignee" on a card, "Clear Filter" in the workspace header, followed by a
// divider when members are listed below.
class AssigneePickerHeader : public QWidget {
    Q_OBJECT

public:
    AssigneePickerHeader(const QString& icon, const QString& title, const QColor& iconColor, const QColor& textColor,
                         bool showsDivider, std::function<void()> onClick, QWidget* parent = nullptr);

    static AssigneePickerHeader* removeAssignee(bool showsDivider, std::function<void()> onClick);
    static AssigneePickerHeader* clearFilter(std::function<void()> onClick);

    QAbstractButton* button() const { return m_button; }

private:
    QAbstractButton* m_button;
};

} // namespace pellor
