#pragma once

#include "ui/Motion.h"

#include <QPointer>
#include <QWidget>

namespace pellor {

class AnimatedLevel;
class ScaleFadeEffect;

// A sheet inside a window: `content` stands centred over the window's
// content, which dims behind it and takes no clicks, keys or focus while
// the sheet is up. The sheet comes and goes scaled from 0.96 and faded, drawn
// by the window itself, so it moves whether or not a compositor runs. Tab
// goes round the sheet's own controls; when the sheet goes, focus goes back
// where it was before it came.
class SheetOverlay : public QWidget {
    Q_OBJECT

public:
    // Shows `content` as a sheet over `window`, focusing `focus` (else the
    // sheet's first control). The sheet owns `content` and deletes itself,
    // content and all, once it has gone.
    static SheetOverlay* present(QWidget* window, QWidget* content, QWidget* focus = nullptr);
    // The sheet `content` stands in, if any.
    static SheetOverlay* of(const QWidget* content);

    QWidget* content() const { return m_content; }
    // 0 gone, 1 fully shown; between while coming or going.
    qreal presence() const;
    qreal contentScale() const;
    bool isDismissing() const { return m_dismissing; }
    // Takes the sheet away and gives focus back. Calling it again does nothing.
    void dismiss();

    static constexpr qreal fromScale = 0.96;
    static constexpr qreal dimOpacity = 0.4;
    static Motion motion() { return Motion::easeInOut(0.2); }

signals:
    // The sheet has gone from the screen; it is deleted right after.
    void dismissed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    SheetOverlay(QWidget* window, QWidget* content);
    void layOut();
    void presenceChanged();
    QList<QWidget*> focusChain() const;

    QWidget* m_window;
    QWidget* m_content;
    AnimatedLevel* m_presence;
    ScaleFadeEffect* m_effect = nullptr;
    QPointer<QWidget> m_returnFocus;
    bool m_dismissing = false;
};

} // namespace pellor
