/*
 * Lays out one row: the first item is the name at the left, the others are actions packed
 * leftwards from the right edge. The methods rest on that position rule, so the name must be added
 * first. The width sums feed both the size hints and setGeometry, which asks the widening callback
 * for its width before the name gets the rest. A change in what that callback returns does not
 * invalidate the layout; placeAgain covers that case.
 */
#include "workspace/HeaderRowLayout.h"

#include <QWidget>

#include <algorithm>

namespace pellor {

HeaderRowLayout::HeaderRowLayout(QWidget* parent)
    : QLayout(parent)
{
}

HeaderRowLayout::~HeaderRowLayout()
{
    qDeleteAll(m_items);
}

void HeaderRowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

void HeaderRowLayout::setWidening(QWidget* widget, int least, WidthInRoom width)
{
    m_widening = widget;
    m_wideningLeast = least;
    m_widthInRoom = std::move(width);
    invalidate();
}

QLayoutItem* HeaderRowLayout::takeAt(int index)
{
    // Null past the end is what lets Qt's usual take-until-null loop stop.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    if (m_widening && item->widget() == m_widening)
        m_widening = nullptr;
    invalidate();
    return item;
}

QList<QLayoutItem*> HeaderRowLayout::shownActions() const
{
    QList<QLayoutItem*> shown;
    for (qsizetype i = 1; i < m_items.size(); ++i) {
        if (!m_items[i]->isEmpty())
            shown.append(m_items[i]);
    }
    return shown;
}

int HeaderRowLayout::actionsWidth(int widening) const
{
    int width = 0;
    for (QLayoutItem* action : shownActions())
        width += spacing() + (isWidening(action) ? widening : action->sizeHint().width());
    return width;
}

int HeaderRowLayout::allActionsWidth(int widening) const
{
    int width = 0;
    for (qsizetype i = 1; i < m_items.size(); ++i) {
        const QLayoutItem* action = m_items[i];
        const QWidget* widget = action->widget();
        // A hidden widget's item measures nothing; the widget itself still knows its size.
        const int shown = widget ? widget->sizeHint().expandedTo(widget->minimumSize()).width()
                                 : action->sizeHint().width();
        width += spacing() + (isWidening(action) ? widening : shown);
    }
    return width;
}

QSize HeaderRowLayout::withMargins(int width) const
{
    int height = 0;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

QSize HeaderRowLayout::sizeHint() const
{
    const int nameWidth = name() && !name()->isEmpty() ? name()->sizeHint().width() : 0;
    return withMargins(nameWidth + actionsWidth(m_wideningLeast));
}

QSize HeaderRowLayout::minimumSize() const
{
    // Read from the widget, so a hidden name still counts here, unlike in sizeHint.
    const QWidget* nameWidget = name() ? name()->widget() : nullptr;
    const int nameWidth = nameWidget ? nameWidget->minimumSizeHint().width() : 0;
    return withMargins(nameWidth + allActionsWidth(m_wideningLeast));
}

void HeaderRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect row = contentsRect();
    const bool nameShown = name() && !name()->isEmpty();
    const int nameLeast = nameShown ? name()->minimumSize().width() : 0;

    // The widening action first, then the name in what is left.
    int widening = 0;
    if (m_widening && !m_widening->isHidden() && m_widthInRoom) {
        // With a 400 px row, a name of at least 60, spacing 8 and two actions, the widening one
        // and a 30 px button, actionsWidth(0) is 8 + 0 + 8 + 30 = 46, so the room is 400 - 60 - 46
        // = 294.
        const int room = row.width() - nameLeast - actionsWidth(0);
        widening = m_widthInRoom(room);
    }
    // QRect::right() is x + width - 1, so the edge just past the row is one more.
    int x = row.right() + 1;
    const QList<QLayoutItem*> actions = shownActions();
    for (auto action = actions.rbegin(); action != actions.rend(); ++action) {
        const int width = isWidening(*action) ? widening : (*action)->sizeHint().width();
        x -= width;
        (*action)->setGeometry(QRect(x, row.y(), width, row.height()));
        x -= spacing();
    }
    if (nameShown) {
        // Once an action is shown, x already stands one gap to its left. The inner max keeps the
        // upper bound from falling below the lower one, which std::clamp requires.
        const int width = std::clamp(x - row.x(), nameLeast, std::max(nameLeast, name()->sizeHint().width()));
        name()->setGeometry(QRect(row.x(), row.y(), width, row.height()));
    }
}

void HeaderRowLayout::placeAgain()
{
    if (!geometry().isEmpty())
        setGeometry(geometry());
}

} // namespace pellor
