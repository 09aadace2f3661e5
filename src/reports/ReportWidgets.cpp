/*
 * Builds labels and scroll areas without a parent, so the caller has to place them in a layout or
 * widget that takes them over.
 */
#include "reports/ReportWidgets.h"

#include <QLabel>
#include <QScrollArea>

namespace pellor {

QLabel* ReportWidgets::label(const QString& text, const QFont& font, const QColor& color)
{
    auto* label = new QLabel;
    // Plain text keeps titles holding characters such as < and & from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

void ReportWidgets::setTextColor(QLabel* label, const QColor& color)
{
    // Works on a copy of the label's palette, so its other colours stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QScrollArea* ReportWidgets::verticalScrollArea(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false); // the scroll area turns it on; the view paints its own
    return scroll;
}

} // namespace pellor
