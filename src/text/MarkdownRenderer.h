#pragma once

#include "model/BoardUser.h"
#include "text/MentionPopoverView.h"
#include "text/RenderedText.h"
#include "ui/Popover.h"
#include "ui/LinkRouter.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace pellor {


// Item or board text shown read-only: markdown with styled, clickable member
// mentions, links and date badges, as tall as its text at its width. Clicks
// anywhere else pass through to the widget behind it (a card, a row).
class MarkdownRenderer : public QWidget {
    Q_OBJECT

public:
    explicit MarkdownRenderer(QWidget* parent = nullptr);
    MarkdownRenderer(const QString& text, const QList<BoardUser>& members, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_rendered.text(); }
    void setMentionCandidates(const QList<BoardUser>& members);
    // Text smaller than an item's (a preview, a list of changes); none keeps the item size.
    void setBaseFont(const std::optional<QFont>& font);

    // Where clicked links go (tests pass their own).
    void setLinkRouter(LinkRouter links) { m_links = std::move(links); }

    const RenderedText& rendered() const { return m_rendered; }
    // The member card open for a clicked mention, if any.
    Popover* mentionPopover() const { return m_popover; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int popoverMinWidth = MentionPopoverView::minimumWidth;
    static constexpr int popoverMaxWidth = MentionPopoverView::maximumWidth;

signals:
    void mentionSelected(const pellor::MentionRange& mention);
    // A link was clicked; `opened` is false when the address was refused.
    void linkActivated(const QUrl& url, bool opened);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void contentChanged();
    TextTheme theme() const;
    void showMentionPopover(const MentionRange& mention);

    mutable RenderedText m_rendered;
    QList<BoardUser> m_members;
    std::optional<QFont> m_baseFont;
    LinkRouter m_links;
    QPointer<Popover> m_popover;
    bool m_pressedOnTarget = false;
};

} // namespace pellor
