#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QWidget>

namespace pellor {

// The drop shadow of a floating editor: a widget of its own, just behind the
// editor in the editor's parent, that draws one blurred image made once. A
// graphics effect on the editor would render the whole editor offscreen and
// blur it again at every change, each keystroke included; this shadow is
// drawn only where the editor moves, resizes or its surroundings repaint.
class EditorShadow : public QWidget {
    Q_OBJECT

public:
    struct Look {
        qreal blurRadius = 18;
        QPoint offset{0, 12};
        QColor color{0, 0, 0, 46};
        qreal cornerRadius = 9;
        // The caster fills its rounded shape with an opaque colour: the
        // shadow under it never shows, and is not drawn there.
        bool opaqueCaster = false;
    };

    // Follows `caster`: its place, size, visibility, stacking and parent.
    EditorShadow(QWidget* caster, const Look& look);

    // How far the shadow reaches out of the caster's shape, moved by the offset.
    int reach() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    // What of the shadow the caster hides, in this widget's coordinates.
    QRegion hiddenByCaster() const;
    // The shadow of a rounded square just big enough for its corners, cut
    // into nine parts when drawn: corners as they are, edges stretched.
    QPixmap makeTile() const;
    int tileMargin() const;

    QPointer<QWidget> m_caster;
    Look m_look;
    QPixmap m_tile;
    QPixmap m_frame; // the whole shadow at the current size
};

} // namespace pellor
