#include "ui/ScrollColumn.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace pellor {

QScrollArea* ScrollColumn::install(QWidget* host, QWidget* content)
{
    auto* scroll = new QScrollArea(host);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a Tab stop of its own: Tab goes to the controls in it, and the
    // column scrolls to bring each one into view as it takes the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return scroll;
}

} // namespace pellor
