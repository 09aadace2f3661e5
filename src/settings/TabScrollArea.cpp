/*
 * Wraps a tab's content in a vertical scroll area that fills the tab and paints no background.
 */
#include "settings/TabScrollArea.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace pellor {

void TabScrollArea::install(QWidget* tab, QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    // The content follows the viewport's width, as no horizontal bar could reach an overhang.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

} // namespace pellor
