#pragma once

#include "settings/BoardSettingsTab.h"

#include <QWidget>

#include <array>

#include <optional>

namespace pellor {

class AnimatedLevel;

// The settings window's tab bar: three equal tabs with an icon and a title,
// the selected one underlined in its tint. A locked tab (Advanced for a
// non-owner) is drawn dimmed; pressing it still reports the press. Tab
// reaches the bar, which rings the selected tab; Left and Right press the
// neighbouring tab.
class SettingsTabBar : public QWidget {
    Q_OBJECT
    // Where the underline is, in tabs from the leading edge; it slides.
    Q_PROPERTY(qreal underlinePosition READ underlinePosition WRITE setUnderlinePosition)

public:
    explicit SettingsTabBar(QWidget* parent = nullptr);

    void setSelected(BoardSettingsTab tab);
    void setLocked(BoardSettingsTab tab, bool locked);
    BoardSettingsTab selected() const { return m_selected; }
    QRect tabRect(BoardSettingsTab tab) const;
    qreal underlinePosition() const { return m_underline; }
    void setUnderlinePosition(qreal position);

    QSize sizeHint() const override { return {460, 44}; }
    QSize minimumSizeHint() const override { return {300, 44}; }

signals:
    void tabPressed(pellor::BoardSettingsTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<BoardSettingsTab> tabAt(const QPoint& point) const;
    void setHovered(std::optional<BoardSettingsTab> hovered);

    BoardSettingsTab m_selected = BoardSettingsTab::general;
    std::optional<BoardSettingsTab> m_hovered;
    std::array<AnimatedLevel*, 3> m_hoverLevels{}; // by tab
    bool m_advancedLocked = false;
    qreal m_underline = 0;
};

} // namespace pellor
