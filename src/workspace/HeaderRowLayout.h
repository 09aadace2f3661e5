#pragma once

#include <QLayout>
#include <QList>

#include <functional>

namespace pellor {

// The workspace header's row: the board's name at the leading edge, the
// actions packed against the trailing edge, and whatever room is left
// between them. One action, the search control, can be wider than its
// button: it gets its room before the name does, and the name elides into
// what remains. The row's least width counts that action at the least it
// can do with, whatever width it has now, and every action whether the
// board shown has it or not: the row asks the window for the same room on
// every board, with search open or closed.
class HeaderRowLayout : public QLayout {
    Q_OBJECT

public:
    // How wide the widening action stands, given the most room the row can
    // leave it with the name at its least.
    using WidthInRoom = std::function<int(int room)>;

    explicit HeaderRowLayout(QWidget* parent);
    ~HeaderRowLayout() override;

    // The first widget added is the name; the rest are the actions, in order.
    void addItem(QLayoutItem* item) override;
    // `widget`, an action already added, takes the width `width` gives it;
    // `least` is what the row's least width counts for it.
    void setWidening(QWidget* widget, int least, WidthInRoom width);
    // Lays the row out again in the same rect, after the widening action's width changed.
    void placeAgain();

    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QLayoutItem* name() const { return m_items.value(0); }
    QList<QLayoutItem*> shownActions() const;
    bool isWidening(const QLayoutItem* item) const { return m_widening && item->widget() == m_widening; }
    // The actions' width with the widening one at `widening`, and the gaps among them and to the name.
    int actionsWidth(int widening) const;
    // The same with every action counted, shown or not.
    int allActionsWidth(int widening) const;
    QSize withMargins(int width) const;

    QList<QLayoutItem*> m_items;
    QWidget* m_widening = nullptr;
    int m_wideningLeast = 0;
    WidthInRoom m_widthInRoom;
};

} // namespace pellor
