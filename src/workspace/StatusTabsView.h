#pragma once

#include "model/ItemTransfer.h"
#include "workspace/StatusCounts.h"
#include "workspace/ViewMode.h"

#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace pellor {

class AnimatedLevel;

// The three status tabs under the workspace header: icon, title and count of
// each status, a coloured underline under the selected tab that glides to a
// newly chosen one, and a drop target on every tab for dragged cards.
class StatusTabsView : public QWidget {
    Q_OBJECT

public:
    // Decides a drop on a tab; true when it was accepted.
    using DropHandler = std::function<bool(const std::optional<ItemTransfer>& transfer, ViewMode tab)>;

    explicit StatusTabsView(QWidget* parent = nullptr);

    ViewMode selected() const { return m_selected; }
    void setSelected(ViewMode mode);
    const StatusCounts& counts() const { return m_counts; }
    void setCounts(const StatusCounts& counts);
    void setDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }

    std::optional<ViewMode> dropHover() const { return m_dropHover; }
    QRect tabRect(ViewMode mode) const;

    // What a tab shows at the current width: the icon and the whole title
    // when they fit, else the title alone, cut in its middle when even that
    // is too long; always inside the tab.
    struct TabContent {
        std::optional<QRectF> icon;
        QRectF text;
        QString title;
    };
    TabContent tabContent(ViewMode mode) const;
    // Where the underline rests under a tab: 16 points in from each side, never negative.
    static QRectF underlineRect(const QRectF& tab);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int rowHeight = 32;
    static constexpr int padding = 4;

signals:
    // A tab other than the selected one was clicked.
    void tabClicked(pellor::ViewMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::optional<ViewMode> tabAt(const QPoint& point) const;
    void setDropHover(std::optional<ViewMode> mode);
    void setHovered(std::optional<ViewMode> mode);
    void moveUnderline(bool animated);
    void paintIcon(QPainter& painter, ViewMode mode, const QRectF& box, const QColor& color) const;
    QFont titleFont() const;

    ViewMode m_selected = ViewMode::inProgress;
    StatusCounts m_counts;
    std::optional<ViewMode> m_hovered;
    std::optional<ViewMode> m_dropHover;
    DropHandler m_dropHandler;
    QRectF m_underline;
    QVariantAnimation* m_underlineAnimation;
    // Per tab, by ViewMode: the fades of hover, drop hover and selection.
    std::array<AnimatedLevel*, 3> m_hoverLevels{};
    std::array<AnimatedLevel*, 3> m_dropLevels{};
    std::array<AnimatedLevel*, 3> m_selectedLevels{};
};

} // namespace pellor
