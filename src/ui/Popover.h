#pragma once

#include <QFrame>
#include <QPointer>

namespace pellor {

// A small floating panel anchored to a widget, or to a rectangle within one
// (a caret, a mention, a card of a list). It opens on the preferred side of
// the anchor, flips to the other side when there is no room there, and stays
// within the anchor's window where it fits there beside the anchor, else
// within the screen. It closes on a click outside or Escape. While open it
// follows its content's size, staying beside the anchor.
//
// Every popover is shown through showAnchored, so that none is placed
// against the screen alone.
class Popover : public QFrame {
    Q_OBJECT

public:
    enum class Edge {
        Below,
        Above,
        Right,
        Left,
    };

    struct Placement {
        QRect geometry;
        Edge edge;
    };

    explicit Popover(QWidget* parent = nullptr);

    // The popover takes ownership of the content.
    void setContentWidget(QWidget* content);
    QWidget* contentWidget() const { return m_content; }

    void showAnchored(QWidget* anchor, Edge preferred = Edge::Below);
    // Anchored to `area`, a rectangle in `anchor`'s coordinates.
    void showAnchored(QWidget* anchor, const QRect& area, Edge preferred = Edge::Below);
    Edge edge() const { return m_edge; }

    // Where a popup of `size` goes beside `anchor` (global coordinates) on a
    // screen whose usable area is `screen`, `gap` pixels off the anchor.
    static Placement place(const QRect& anchor, const QSize& size, const QRect& screen, Edge preferred, int gap = defaultGap);
    // The same, kept inside `window` (the anchor's window) where the popup
    // fits there without covering the anchor; on the screen otherwise.
    static Placement placeInWindow(const QRect& anchor, const QSize& size, const QRect& window, const QRect& screen,
                                   Edge preferred, int gap = defaultGap);

    // The window a popover anchored in `anchor` keeps inside, in global
    // coordinates: the anchor's window, or for an anchor in another popup,
    // the window that popup belongs to.
    static QRect windowAreaOf(const QWidget* anchor);

    static constexpr int defaultGap = 6;
    static constexpr qreal cornerRadius = 10;

signals:
    void closed();
    // A press outside closes the popover and goes no further; whoever
    // anchored it may act on it (global coordinates).
    void pressedOutside(const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Sizes the popover to its content and places it beside the anchor.
    void placeBesideAnchor(Edge preferred);

    QPointer<QWidget> m_content;
    QPointer<QWidget> m_anchor;
    QRect m_anchorArea; // in the anchor's coordinates; null for the whole anchor
    Edge m_edge = Edge::Below;
};

} // namespace pellor
