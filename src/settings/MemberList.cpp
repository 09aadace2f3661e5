#include "settings/MemberList.h"

#include "settings/MemberRow.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace pellor {

MemberList::MemberList(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void MemberList::addRow(MemberRow* row)
{
    m_layout->addWidget(row);
    m_rows.append(row);
    row->installEventFilter(this);
    if (!m_current)
        setCurrent(row);
    else
        row->setFocusPolicy(Qt::ClickFocus);
}

MemberRow* MemberList::rowOf(const QUuid& userId) const
{
    const auto found
        = std::find_if(m_rows.begin(), m_rows.end(), [&](const MemberRow* row) { return row->user().userId == userId; });
    return found == m_rows.end() ? nullptr : *found;
}

void MemberList::setCurrent(MemberRow* row)
{
    if (!row || !m_rows.contains(row) || row == m_current)
        return;
    // Only the current row takes Tab; the others are reached by the arrows or a click.
    if (m_current)
        m_current->setFocusPolicy(Qt::ClickFocus);
    m_current = row;
    m_current->setFocusPolicy(Qt::StrongFocus);
}

bool MemberList::eventFilter(QObject* watched, QEvent* event)
{
    auto* row = qobject_cast<MemberRow*>(watched);
    if (!row || !m_rows.contains(row))
        return false;
    if (event->type() == QEvent::FocusIn) {
        setCurrent(row);
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            return moveFocus(row, key->key());
    }
    return false;
}

bool MemberList::moveFocus(MemberRow* from, int key)
{
    const qsizetype at = m_rows.indexOf(from);
    const qsizetype last = m_rows.size() - 1;
    qsizetype to = at;
    switch (key) {
    case Qt::Key_Up:
        to = std::max<qsizetype>(at - 1, 0);
        break;
    case Qt::Key_Down:
        to = std::min(at + 1, last);
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = last;
        break;
    default:
        return false;
    }
    // At either end the key stays with the list: it does not scroll the page
    // away from the row that has the focus.
    if (to == at)
        return true;
    MemberRow* next = m_rows.at(to);
    // Moved by keys, as Tab moves it: the row shows the ring.
    next->setFocus(to > at ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(parent)) {
            scroll->ensureWidgetVisible(next, 0, 20);
            break;
        }
    }
    return true;
}

} // namespace pellor
