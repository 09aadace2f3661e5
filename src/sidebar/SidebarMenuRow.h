#pragma once

#include <QAbstractButton>

namespace pellor {

// One command of the sidebar header's menu: an accent icon, a title and a
// faint chevron, 32 px high, highlighted under the pointer.
class SidebarMenuRow : public QAbstractButton {
    Q_OBJECT

public:
    SidebarMenuRow(const QString& title, const QString& iconName, bool showsChevron, QWidget* parent = nullptr);

    QString iconName() const { return m_iconName; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    bool m_showsChevron;
};

} // namespace pellor
