#pragma once

#include "feed/NotificationPreview.h"
#include "feed/NotificationTitle.h"
#include "model/NotificationItem.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace pellor {

class ElidedLabel;
class ReadMarkerButton;
class MarkdownRenderer;
class ModelContext;

// One notification in the popover: its title, how long ago, a preview of the
// stored item and a read marker that marks it read. A click anywhere else on
// the row marks an unread notification read and routes it.
class NotificationRowView : public QWidget {
    Q_OBJECT

public:
    using MarkRead = std::function<void(const NotificationItem& item)>;
    using Select = std::function<void(const NotificationItem& item, const std::optional<NotificationItemDetails>& details)>;

    NotificationRowView(const QList<NotificationTitle::Run>& title, const NotificationItem& item, ModelContext& context,
                        MarkRead onMarkRead, Select onSelect, QWidget* parent = nullptr);

    const NotificationItem& item() const { return m_item; }
    const NotificationPreview& preview() const { return m_preview; }
    QLabel* titleLabel() const { return m_title; }
    ElidedLabel* previewLabel() const { return m_plainPreview; }
    MarkdownRenderer* markdownPreview() const { return m_markdownPreview; }
    ReadMarkerButton* readMarker() const { return m_marker; }

    // The title runs as escaped rich text in their two colours.
    static QString titleHtml(const QList<NotificationTitle::Run>& runs);

    static constexpr int markdownPreviewMaxHeight = 68;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showPreview();

    NotificationItem m_item;
    ModelContext& m_context;
    MarkRead m_onMarkRead;
    Select m_onSelect;
    NotificationPreview m_preview;
    QLabel* m_title;
    QLabel* m_time;
    ElidedLabel* m_plainPreview;
    QLabel* m_unavailable;
    MarkdownRenderer* m_markdownPreview;
    ReadMarkerButton* m_marker = nullptr;
};

} // namespace pellor
