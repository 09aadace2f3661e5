#pragma once

#include "model/BoardUser.h"
#include "ui/AnimatedLevel.h"

#include <QAbstractButton>

#include <optional>

namespace pellor {

// One row of the assignee picker: a 28-point badge (a member's picture or
// initials, or the question mark of "Unassigned"), a name with an optional
// line below it, and a check mark on the chosen row.
class AssigneeRow : public QAbstractButton {
    Q_OBJECT

public:
    // A member row; `label` is what the picker calls the member.
    AssigneeRow(const BoardUser& member, const QString& label, const QString& subtitle, bool isSelected,
                QWidget* parent = nullptr);
    // The "Unassigned" row.
    AssigneeRow(bool isSelected, QWidget* parent = nullptr);

    bool isSelectedRow() const { return m_selected; }
    const QString& title() const { return m_title; }
    const QString& subtitle() const { return m_subtitle; }
    const QString& initials() const { return m_initials; }

    // The lines as painted at the row's width: cut with "…" when too long.
    QString shownTitle() const;
    QString shownSubtitle() const;

    // Wide enough for the line below the name (never cut in the usual
    // popover); names themselves are cut rather than widen the popover.
    QSize sizeHint() const override;

    static constexpr int badgeSize = 28;
    static constexpr int rowHeight = 28 + 2 * 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintBadge(QPainter& painter, const QRectF& badge) const;
    QFont titleFont() const;
    QFont subtitleFont() const;
    qreal textLeft() const;
    qreal textWidth() const;

    std::optional<BoardUser> m_member;
    QString m_title;
    QString m_subtitle;
    QString m_initials;
    bool m_selected = false;
    AnimatedLevel* m_hover = AnimatedLevel::repainting(this, Motion::hoverHighlight());
};

} // namespace pellor
