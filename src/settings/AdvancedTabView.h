#pragma once

#include "settings/DangerConfirmationDialog.h"
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace pellor {

class ActionButton;
class BoardSettingsModel;

// The Advanced tab (owners only): archive and delete, each behind a
// confirmation. Confirming hands the board to the model and asks for the
// window to close (`dismissRequested`). An archived board offers Unarchive
// instead, which needs no confirmation and leaves the window open.
class AdvancedTabView : public QWidget {
    Q_OBJECT

public:
    explicit AdvancedTabView(BoardSettingsModel& model, QWidget* parent = nullptr);

    ActionButton* archiveButton() const { return m_archive; }
    ActionButton* deleteButton() const { return m_delete; }
    ActionButton* unarchiveButton() const { return m_unarchive; }
    QLabel* lastBoardWarning() const { return m_lastBoard; }
    QWidget* lastBoardWarningRow() const { return m_lastBoardRow; }
    QLabel* archiveTitle() const { return m_archiveTitle; }
    DangerConfirmationDialog* archiveDialog() const { return m_archiveDialog; }
    DangerConfirmationDialog* deleteDialog() const { return m_deleteDialog; }

    void presentArchiveDialog();
    void presentDeleteDialog();

signals:
    void dismissRequested();

private:
    void refresh();
    void closeDialogs();

    BoardSettingsModel& m_model;
    QLabel* m_archiveIcon;
    QLabel* m_archiveTitle;
    QLabel* m_archiveSubtitle;
    ActionButton* m_archive;
    ActionButton* m_unarchive;
    ActionButton* m_delete;
    QLabel* m_lastBoard;
    QWidget* m_lastBoardRow = nullptr;
    QPointer<DangerConfirmationDialog> m_archiveDialog;
    QPointer<DangerConfirmationDialog> m_deleteDialog;
};

} // namespace pellor
