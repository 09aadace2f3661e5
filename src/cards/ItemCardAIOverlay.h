#pragma once

#include "model/BoardUser.h"

#include <QWidget>

namespace pellor {

class ActionButton;
class MarkdownRenderer;

// The AI's proposal laid over a card: the proposed text, scrolling when long,
// above "Accept" (Return), "Edit" and "Cancel" (Escape). It only reports the
// choice; the card decides what it does with the text.
class ItemCardAIOverlay : public QWidget {
    Q_OBJECT

public:
    ItemCardAIOverlay(const QString& proposal, const QList<BoardUser>& mentionCandidates, QWidget* parent = nullptr);

    ActionButton* acceptButton() const { return m_accept; }
    ActionButton* editButton() const { return m_edit; }
    ActionButton* cancelButton() const { return m_cancel; }
    MarkdownRenderer* renderer() const { return m_renderer; }

signals:
    void accepted();
    void editRequested();
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    MarkdownRenderer* m_renderer;
    ActionButton* m_accept;
    ActionButton* m_edit;
    ActionButton* m_cancel;
};

} // namespace pellor
