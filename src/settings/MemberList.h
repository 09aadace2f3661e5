#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

class QVBoxLayout;

namespace pellor {

class MemberRow;

// The members card's rows, one under another, taken by the keyboard as one
// list, the way the sidebar's list is: Tab stops at one row of it (the first,
// or the one chosen last), Up and Down, Home and End move between the rows,
// and the next Tab goes on past the list. A click chooses a row as well.
class MemberList : public QWidget {
    Q_OBJECT

public:
    explicit MemberList(QWidget* parent = nullptr);

    void addRow(MemberRow* row);
    const QList<MemberRow*>& rows() const { return m_rows; }
    // The row Tab stops at.
    MemberRow* current() const { return m_current; }
    // The first row of the member `userId`, if listed.
    MemberRow* rowOf(const QUuid& userId) const;
    void setCurrent(MemberRow* row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool moveFocus(MemberRow* from, int key);

    QVBoxLayout* m_layout;
    QList<MemberRow*> m_rows;
    MemberRow* m_current = nullptr;
};

} // namespace pellor
