#pragma once

#include "app/QuickCaptureViewModel.h"
#include "workspace/SavedItemLinkTitles.h"

#include <QObject>
#include <QPointer>

class QSystemTrayIcon;

namespace pellor {

class AppNotifications;
class AuthState;
class BoardViewModel;
class ModelContext;
class QuickCaptureComposer;
class UserViewModel;

// The quick capture in the desktop's tray: an icon whose click opens a small
// panel for adding an item to the quick-capture board, without raising the
// main window. Made only where the desktop has a tray.
class QuickCaptureTray : public QObject {
    Q_OBJECT

public:
    QuickCaptureTray(BoardViewModel& boards, UserViewModel& profile, AuthState& auth, ModelContext& context,
                     AppNotifications& notifications, QObject* parent = nullptr);
    ~QuickCaptureTray() override;

    static bool isAvailable();

    QuickCaptureViewModel& model() { return m_model; }
    QWidget* panel() const { return m_panel; }
    QuickCaptureComposer* composer() const { return m_composer; }

    void togglePanel();
    void showPanel();

    // `linkTitles`, when given, titles the links of an added item whose pages answer late.
    static QuickCaptureViewModel::Dependencies dependencies(BoardViewModel& boards, UserViewModel& profile,
                                                            AuthState& auth, ModelContext& context,
                                                            SavedItemLinkTitles* linkTitles = nullptr);

private:
    SavedItemLinkTitles m_linkTitles;
    QuickCaptureViewModel m_model;
    QSystemTrayIcon* m_icon = nullptr;
    QPointer<QWidget> m_panel;
    QuickCaptureComposer* m_composer = nullptr;
};

} // namespace pellor
