#pragma once

#include "model/BoardUser.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

namespace pellor {

class AppNotifications;
class EditorView;

// The round add button in the status colour of the shown tab.
class ComposerAddButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ComposerAddButton(QWidget* parent = nullptr);
    void setTint(const QColor& tint);
    const QColor& tint() const { return m_tint; }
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
    bool m_hovering = false;
};

// The new-item composer floating over the bottom of the workspace: the add
// button while closed, the item editor while open. It holds no state of its
// own; the workspace owns the draft and decides what the actions do.
class FloatingNewItemComposer : public QWidget {
    Q_OBJECT

public:
    explicit FloatingNewItemComposer(AppNotifications* notifications, QWidget* parent = nullptr);

    void setComposerVisible(bool visible);
    bool isComposerVisible() const { return m_composerVisible; }
    // Shows the workspace's draft; the editor's own edits come back through draftEdited.
    void setDraft(const QString& draft);
    void setStatusTint(const QColor& tint);
    void setBoardUsers(const QList<BoardUser>& users);
    // False for an archived board: the button is disabled and says why.
    void setBoardEnabled(bool enabled);

    ComposerAddButton* addButton() const { return m_button; }
    // The editor, made on first use.
    EditorView* editor();

    static constexpr int maxCharacters = 300;

signals:
    void beginRequested();
    void submitted(const QString& text);
    void cancelled();
    void draftEdited(const QString& text);

private:
    ComposerAddButton* m_button;
    AppNotifications* m_notifications;
    EditorView* m_editor = nullptr;
    QList<BoardUser> m_boardUsers;
    bool m_composerVisible = false;
    bool m_boardEnabled = true;
};

} // namespace pellor
