#pragma once

#include "boards/ToastType.h"

#include <QWidget>

class QLabel;

namespace pellor {

// The bubble of one toast: the message centred on as many lines as it needs
// (plain text, never markup), at most 350 px wide, on the type's colours
// with a rounded border and a soft shadow. The shadow lies in a margin
// around the bubble, so the widget is a little larger than the bubble.
//
// The bubble takes no clicks: they reach whatever lies below it. A toast's
// action button is therefore no child of it; the bubble keeps room for the
// button below the message, and whoever shows the bubble lays the button
// (ToastActionButton) over that room.
class ToastView : public QWidget {
    Q_OBJECT

public:
    explicit ToastView(QWidget* parent = nullptr);

    // Shows `toast`; when it has an action, keeps `actionSize` of room for
    // its button below the message.
    void setToast(const Toast& toast, const QSize& actionSize = {});
    ToastType type() const { return m_type; }
    QString message() const;
    bool showsAction() const { return m_showsAction; }

    // The bubble within the widget, without the shadow margin.
    QRect bubbleRect() const;
    // Where the action button goes, centred below the message; empty
    // without an action.
    QRect actionRect() const;
    // The widget's height when it is `width` wide.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

    static QColor fillColor(ToastType type);
    static QColor borderColor(ToastType type);

    static constexpr int maximumContentWidth = 350;
    static constexpr int horizontalMargin = 14;
    static constexpr int verticalMargin = 8;
    static constexpr int maximumBubbleWidth = maximumContentWidth + 2 * horizontalMargin;
    static constexpr qreal cornerRadius = 10;
    static constexpr int shadowBlur = 6;
    static constexpr int shadowOffsetY = 4;
    // Room for the shadow on each side of the bubble.
    static constexpr QMargins shadowMargins{shadowBlur, shadowBlur - shadowOffsetY, shadowBlur, shadowBlur + shadowOffsetY};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_message;
    ToastType m_type = ToastType::Info;
    bool m_showsAction = false;
    QSize m_actionSize;
};

} // namespace pellor
