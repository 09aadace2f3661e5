/*
 * Puts quick capture behind a tray icon whose click shows or hides a popup panel holding the
 * composer. dependencies() ties the view model to the board engine, the profile and the sign-in
 * through callbacks that keep references, so those objects must outlive the tray. Board changes
 * make the model work out its state again, and the model's request to be dismissed hides the
 * panel. An added item passes through the link-title helper's start and finish calls around the
 * save.
 */
#include "app/QuickCaptureTray.h"

#include "account/AuthState.h"
#include "account/UserViewModel.h"
#include "app/QuickCaptureComposer.h"
#include "boards/BoardViewModel.h"
#include "ui/Icons.h"
#include "ui/RoundedWindowShape.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <algorithm>

namespace pellor {

QuickCaptureViewModel::Dependencies QuickCaptureTray::dependencies(BoardViewModel& boards, UserViewModel& profile,
                                                                   AuthState& auth, ModelContext& context,
                                                                   SavedItemLinkTitles* linkTitles)
{
    QuickCaptureViewModel::Dependencies deps;
    deps.board = [&boards] { return boards.quickCaptureBoard(); };
    deps.boardId = [&boards] { return boards.quickCaptureBoardId(); };
    deps.profile = [&profile] { return profile.user(); };
    deps.signedIn = [&auth] { return auth.currentUser(); };
    // Item and board are taken by value, so they live in the coroutine across the wait. The
    // captures do not: they belong to the function object, which has to stay alive until the task
    // is done.
    deps.addItem = [&boards, &context, linkTitles](Item item, Board board) -> QCoro::Task<bool> {
        // Copied first, because the item is moved away before saveFinished() needs its id.
        const QUuid id = item.id;
        if (linkTitles)
            linkTitles->saveStarted(id);
        // The engine reports its own outcome; kept means this computer or the
        // service has the item.
        const bool kept = co_await boards.addItem(std::move(item), std::move(board), context);
        // Runs for a kept item and a refused one alike, so each saveStarted() is matched once the
        // engine returns its result.
        if (linkTitles)
            linkTitles->saveFinished(id);
        co_return kept;
    };
    // Without a helper this callback stays empty.
    if (linkTitles) {
        deps.followLinkTitles = [linkTitles](const QUuid& itemId, const PendingLinkTitlesPtr& titles) {
            linkTitles->follow(itemId, titles);
        };
    }
    return deps;
}

// m_linkTitles is declared before m_model because the model's callbacks hold its address: it is
// made first and destroyed last.
QuickCaptureTray::QuickCaptureTray(BoardViewModel& boards, UserViewModel& profile, AuthState& auth,
                                   ModelContext& context, AppNotifications& notifications, QObject* parent)
    : QObject(parent)
    , m_linkTitles(boards, context)
    , m_model(dependencies(boards, profile, auth, context, &m_linkTitles))
{
    connect(&boards, &BoardViewModel::boardsChanged, &m_model, &QuickCaptureViewModel::refreshState);
    connect(&boards, &BoardViewModel::selectedBoardChanged, &m_model, &QuickCaptureViewModel::refreshState);
    connect(&boards, &BoardViewModel::quickCaptureBoardIdChanged, &m_model, &QuickCaptureViewModel::refreshState);

    // A frameless popup: a click elsewhere closes it, like a menu.
    m_panel = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // The composer paints rounded corners and leaves the rest of its rectangle bare; a translucent
    // window lets the desktop show there.
    m_panel->setAttribute(Qt::WA_TranslucentBackground);
    m_panel->setWindowTitle(QStringLiteral("Quick Capture"));
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_composer = new QuickCaptureComposer(m_model, notifications, m_panel);
    layout->addWidget(m_composer);
    connect(&m_model, &QuickCaptureViewModel::dismissRequested, m_panel, &QWidget::hide);

    m_icon = new QSystemTrayIcon(this);
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = Icons::icon(QStringLiteral("board"));
    m_icon->setIcon(icon);
    m_icon->setToolTip(QStringLiteral("Quick Capture"));
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as a middle click or a request for the context menu, do nothing.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            togglePanel();
    });
    m_icon->show();
}

QuickCaptureTray::~QuickCaptureTray()
{
    // The panel has no parent, so nothing else deletes it. It goes here, before the members do,
    // because the composer inside it holds a reference to m_model.
    delete m_panel;
}

bool QuickCaptureTray::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QuickCaptureTray::togglePanel()
{
    if (m_panel->isVisible())
        m_panel->hide();
    else
        showPanel();
}

void QuickCaptureTray::showPanel()
{
    // State first, size second: the refresh can change what the composer shows, and adjustSize()
    // should measure the result.
    m_model.refreshState();
    m_panel->adjustSize();
    // Under the tray icon when the desktop says where it is, else by the pointer.
    const QRect iconRect = m_icon->geometry();
    const QPoint anchor = iconRect.isValid() ? QPoint(iconRect.center().x(), iconRect.bottom() + 4) : QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Centred on the anchor, with its top edge there. When it would run below the screen, the next
    // step makes it end 4 pixels above the anchor: with the area's bottom at 1079, an anchor at
    // 1076 and a height of 200, the bottom moves from 1275 to 1072.
    QRect geometry(QPoint(anchor.x() - m_panel->width() / 2, anchor.y()), m_panel->size());
    if (geometry.bottom() > area.bottom())
        geometry.moveBottom(std::max(area.top(), anchor.y() - 4));
    // An anchor at x 1900 puts a 360 wide panel's left edge at 1720; on an area from 0 to 1919 it
    // is brought back to 1559. The inner max() matters when the panel is larger than the area:
    // std::clamp needs an upper bound that is not below the lower one.
    geometry.moveLeft(std::clamp(geometry.left(), area.left(), std::max(area.left(), area.right() - geometry.width())));
    geometry.moveTop(std::clamp(geometry.top(), area.top(), std::max(area.top(), area.bottom() - geometry.height())));
    m_panel->setGeometry(geometry);
    // The same radius, 4, as the corners the composer paints; change the two together.
    RoundedWindowShape::apply(m_panel, 4);
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

} // namespace pellor
