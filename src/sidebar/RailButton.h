#pragma once

#include <QAbstractButton>

namespace pellor {

class AnimatedLevel;

// One icon button of the left rail: a 40 px square with the icon centred,
// filled with the accent while selected, highlighted under the pointer, and
// an optional red count badge at its top trailing corner.
class RailButton : public QAbstractButton {
    Q_OBJECT

public:
    RailButton(const QString& iconName, const QString& toolTip, QWidget* parent = nullptr);

    QString iconName() const { return m_iconName; }
    bool isSelected() const { return m_selected; }
    // The selected fill eases in and out over 0.24 s when `animated`.
    void setSelected(bool selected, bool animated = false);
    QString badgeText() const { return m_badgeText; }
    void setBadgeText(const QString& text);
    // Where the badge is drawn, in this button's coordinates (empty without one).
    QRect badgeRect() const;

    QSize sizeHint() const override;

    static constexpr int labelSize = 28;
    static constexpr int padding = 6;
    static constexpr int iconSize = 18;
    static constexpr int cornerRadius = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont badgeFont() const;

    QString m_iconName;
    bool m_selected = false;
    AnimatedLevel* m_selection;
    QString m_badgeText;
};

} // namespace pellor
