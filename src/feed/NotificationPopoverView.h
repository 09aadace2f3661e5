#pragma once

#include "model/NotificationFeed.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace pellor {

class ActionButton;
class IconButton;
class ModelContext;
class NotificationRouter;
class NotificationViewModel;
class Spinner;

// The notification popover's content: a header with the unread count,
// "Read All", refresh and a loading wheel over the feed newest first, or an
// error or an all-caught-up message. As tall as its content, never taller
// than the main window's content, 440 until the content is known.
class NotificationPopoverView : public QWidget {
    Q_OBJECT

public:
    enum class Body { Error, List, Empty };

    NotificationPopoverView(NotificationViewModel& feed, NotificationRouter& router, ModelContext& context,
                            QWidget* hostWindow = nullptr, QWidget* parent = nullptr);

    Body body() const { return m_body; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QAbstractButton* readAllButton() const;
    IconButton* refreshButton() const { return m_refresh; }
    Spinner* spinner() const { return m_spinner; }
    QLabel* errorLabel() const { return m_errorText; }
    // The rows in the order shown.
    QList<QWidget*> rows() const;

    // Error only while the feed is empty and the error text has substance.
    static Body bodyFor(const NotificationFeed& feed, const std::optional<QString>& lastError);
    // Newest first; equal times keep the feed's order.
    static QList<NotificationItem> newestFirst(QList<NotificationItem> items);
    // The content's own height (or the fallback before it is known), capped.
    static int popoverHeight(int measuredContentHeight, int maxAvailableHeight);

    static constexpr int popoverWidth = 400;
    static constexpr int fallbackHeight = 440;
    static constexpr int initialMaxAvailableHeight = 640;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildErrorView();
    QWidget* buildEmptyView();
    void refresh();
    void rebuildRows();
    void updateHeight();
    void measureHost();

    NotificationViewModel& m_feed;
    NotificationRouter& m_router;
    ModelContext& m_context;
    QPointer<QWidget> m_host;
    Body m_body = Body::Empty;
    QLabel* m_subtitle = nullptr;
    QAbstractButton* m_readAll = nullptr;
    IconButton* m_refresh = nullptr;
    Spinner* m_spinner = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_errorText = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rowsHolder = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_errorView = nullptr;
    QWidget* m_emptyView = nullptr;
    int m_maxAvailableHeight = initialMaxAvailableHeight;
};

} // namespace pellor
