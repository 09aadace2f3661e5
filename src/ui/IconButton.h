#pragma once

#include <QToolButton>

namespace pellor {

// A small borderless button showing one of the app's icons, with the shared
// hover highlight; checkable ones keep the highlight's fill while checked.
class IconButton : public QToolButton {
    Q_OBJECT

public:
    IconButton(const QString& iconName, const QString& toolTip, QWidget* parent = nullptr, int iconSize = 18);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
};

} // namespace pellor
