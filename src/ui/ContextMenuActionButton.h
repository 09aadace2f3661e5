#pragma once

#include "ui/ContextMenuActionStyle.h"

#include <QAbstractButton>

namespace pellor {

// One row of a context menu or an action popover: full width, label at the
// leading edge, tinted by its role, filled only while pressed.
class ContextMenuActionButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ContextMenuActionButton(const QString& text = {},
                                     ContextMenuActionStyle::Role role = ContextMenuActionStyle::Role::Normal,
                                     QWidget* parent = nullptr);

    ContextMenuActionStyle::Role role() const { return m_role; }
    void setRole(ContextMenuActionStyle::Role role);

    QColor currentForeground() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    ContextMenuActionStyle::Role m_role;
};

} // namespace pellor
