#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace pellor {

class ToastActionButton;
class ToastManager;
class ToastView;

// Shows the toast manager's toast at the bottom of a host widget: inset 24 px
// from the sides and the bottom, centred, rising 24 px into place while it
// fades in and sinking while it fades out. A new toast while one is shown
// changes text and colours in place. Suppressed (while the boards overview
// covers the host) it draws nothing, and the toast's own hide keeps running.
// Clicks on the bubble reach what lies below it; the toast's action button
// lies over the bubble, in the room the bubble keeps for it, and comes,
// goes, fades and travels with it.
class ToastOverlay : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal presence READ presence WRITE setPresence)

public:
    ToastOverlay(ToastManager& manager, QWidget* host);

    void setSuppressed(bool suppressed);
    bool isSuppressed() const { return m_suppressed; }

    // Whether a bubble is meant to be on screen (true as soon as it starts to enter).
    bool isPresented() const { return m_presented; }
    ToastView* view() const { return m_view; }
    ToastActionButton* actionButton() const { return m_action; }

    // 0 = gone (faded out, 24 px low), 1 = in place.
    qreal presence() const { return m_presence; }
    void setPresence(qreal presence);

    // Where the bubble's widget sits in a host of `hostSize` when it is fully in place.
    static QRect restingGeometry(const ToastView& view, const QSize& hostSize);

    static constexpr int inset = 24;
    static constexpr int travel = 24;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateToast();
    void updatePresentation();
    void layoutView();
    // The bubble and its action button: what fades and travels.
    QList<QWidget*> parts() const;
    // Shows or hides both; the button only when the toast has one.
    void setShown(bool shown);

    ToastManager& m_manager;
    QPointer<QWidget> m_host;
    ToastView* m_view;
    ToastActionButton* m_action;
    bool m_suppressed = false;
    bool m_presented = false;
    qreal m_presence = 0;
};

} // namespace pellor
