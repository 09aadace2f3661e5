#pragma once

#include "model/BoardUser.h"

#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace pellor {

class AnimatedLevel;
class AppNotifications;
class EditorView;

// The round add button in the status colour of the shown tab.
class ComposerAddButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ComposerAddButton(QWidget* parent = nullptr);
    void setTint(const QColor& tint);
    const QColor& tint() const { return m_tint; }
    // While it comes and goes it shrinks towards 0.6 of its size and fades.
    void setPresence(qreal presence);
    qreal presence() const { return m_presence; }
    QSize sizeHint() const override { return {diameter + 2 * shadowMargin, diameter + 2 * shadowMargin}; }

    static constexpr int diameter = 56;
    static constexpr int shadowMargin = 18;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor m_tint;
    AnimatedLevel* m_hover;
    qreal m_presence = 1;
};

// The new-item composer floating over the bottom of the workspace: the add
// button while closed, the item editor while open. It holds no state of its
// own; the workspace owns the draft and decides what the actions do. Opening
// and closing move on a spring: the button shrinks and fades while the
// editor rises from the bottom edge, and back.
class FloatingNewItemComposer : public QWidget {
    Q_OBJECT
    // 0 shows the button, 1 the editor; in between both are on their way.
    Q_PROPERTY(qreal openness READ openness WRITE setOpenness)

public:
    explicit FloatingNewItemComposer(AppNotifications* notifications, QWidget* parent = nullptr);

    // The part of the parent the composer floats in; it keeps to its
    // bottom trailing corner.
    void setArea(const QRect& area);
    void setComposerVisible(bool visible);
    bool isComposerVisible() const { return m_composerVisible; }
    // True while the button and the editor trade places.
    bool isMoving() const { return m_openness != (m_composerVisible ? 1.0 : 0.0); }
    // Shows the workspace's draft; the editor's own edits come back through draftEdited.
    void setDraft(const QString& draft);
    void setStatusTint(const QColor& tint);
    void setBoardUsers(const QList<BoardUser>& users);
    // False for an archived board: the button is disabled and says why.
    void setBoardEnabled(bool enabled);

    ComposerAddButton* addButton() const { return m_button; }
    // The editor, made on first use.
    EditorView* editor();
    qreal openness() const { return m_openness; }
    // The narrowest area the composer fits in: the editor's footer side by
    // side once the editor is made, the add button before.
    QSize minimumSizeHint() const override;

    static constexpr int maxCharacters = 300;
    static constexpr int editorTopPadding = 8;
    // Room around the editor for its shadow (blur 18, 12 down); the top
    // takes it from the padding above.
    static constexpr QMargins shadowMargins{18, editorTopPadding, 18, 24};

signals:
    void beginRequested();
    void submitted(const QString& text);
    void cancelled();
    void draftEdited(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setOpenness(qreal openness);
    void settled();
    void layOut();
    // Where each state sits in the parent's coordinates.
    QRect buttonFrame() const;
    QRect editorFrame();

    ComposerAddButton* m_button;
    QWidget* m_editorFrame;
    QGraphicsOpacityEffect* m_editorFade = nullptr;
    AppNotifications* m_notifications;
    EditorView* m_editor = nullptr;
    QList<BoardUser> m_boardUsers;
    QRect m_area;
    bool m_composerVisible = false;
    bool m_boardEnabled = true;
    qreal m_openness = 0;
};

} // namespace pellor
