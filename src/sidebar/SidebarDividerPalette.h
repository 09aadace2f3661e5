#pragma once

#include "persistence/SidebarDivider.h"

#include <QWidget>

namespace pellor {

// The swatches a divider's colour button opens: the nine colours in a grid
// under a title, the current one ringed more strongly.
class SidebarDividerPalette : public QWidget {
    Q_OBJECT

public:
    explicit SidebarDividerPalette(SidebarDividerColor selected, QWidget* parent = nullptr);

    SidebarDividerColor selected() const { return m_selected; }
    // The swatch's circle, in this widget's coordinates.
    QRect swatchRect(int index) const;
    QSize sizeHint() const override;

    static constexpr int paletteWidth = 180;
    static constexpr int swatchSize = 30;
    static constexpr int columns = 4;

signals:
    void colorSelected(pellor::SidebarDividerColor color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SidebarDividerColor m_selected;
};

} // namespace pellor
