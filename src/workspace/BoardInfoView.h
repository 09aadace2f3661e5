#pragma once

#include "ui/Motion.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QWidget>

class QLabel;

namespace pellor {

class AnimatedLevel;
class AppNotifications;
class BoardInfoViewModel;
class EditorView;
class MarkdownRenderer;

// The round "Edit board info" button floating at the panel's corner.
class BoardInfoEditButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit BoardInfoEditButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {diameter + 16, diameter + 16}; }
    static constexpr int diameter = 34;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    AnimatedLevel* m_hover;
};

// The board's description, rendered as markdown, with its owner's editor in
// place. Shown in the board info popover of the workspace header.
class BoardInfoView : public QWidget {
    Q_OBJECT

public:
    BoardInfoView(BoardInfoViewModel& model, AppNotifications* notifications, QWidget* parent = nullptr);

    BoardInfoEditButton* editButton() const { return m_editButton; }
    EditorView* editor() const { return m_editor; }
    MarkdownRenderer* renderer() const { return m_renderer; }
    QLabel* emptyTitle() const { return m_emptyTitle; }
    QLabel* emptyHint() const { return m_emptyHint; }
    QWidget* loadingPlaceholder() const { return m_loading; }
    // The rendered description, shown while not editing.
    QWidget* readingPage() const { return m_scroll; }

    QSize sizeHint() const override { return {480, 306}; }

    static constexpr const char* placeholder = "Share board context, rituals, or helpful links…";
    // Editor and description take turns with the standard cross-fade.
    static Motion switchMotion() { return Motion::standard(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState();
    void placeEditButton();

    BoardInfoViewModel& m_model;
    QWidget* m_pages;
    QScrollArea* m_scroll;
    QWidget* m_loading;
    QWidget* m_empty;
    QLabel* m_emptyTitle;
    QLabel* m_emptyHint;
    MarkdownRenderer* m_renderer;
    EditorView* m_editor;
    BoardInfoEditButton* m_editButton;
    bool m_showsEditor = false;
    bool m_showsEditButton = true;
};

} // namespace pellor
