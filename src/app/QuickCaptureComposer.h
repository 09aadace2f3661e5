#pragma once

#include "ui/Motion.h"

#include <QWidget>

class QStackedLayout;

namespace pellor {

class AppNotifications;
class EditorView;
class ElidedLabel;
class QuickCaptureViewModel;

// The quick-capture panel's content: a hint while no board is chosen, a
// spinner while the chosen board loads, else the board's name and the
// editor, covered by "Saving…" while the item is added.
class QuickCaptureComposer : public QWidget {
    Q_OBJECT

public:
    QuickCaptureComposer(QuickCaptureViewModel& model, AppNotifications& notifications, QWidget* parent = nullptr);

    EditorView* editor() const { return m_editor; }
    QWidget* currentPage() const;
    QWidget* noBoardPage() const { return m_noBoard; }
    QWidget* loadingPage() const { return m_loading; }
    QWidget* editorPage() const { return m_editorPage; }
    QWidget* savingOverlay() const { return m_saving; }
    ElidedLabel* boardNameLabel() const { return m_boardName; }

    static constexpr int panelWidth = 360;
    static Motion savingMotion() { return Motion::easeInOut(0.2); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeNoBoardPage();
    QWidget* makeLoadingPage();
    QWidget* makeEditorPage(AppNotifications& notifications);
    void refresh();

    QuickCaptureViewModel& m_model;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_noBoard = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_editorPage = nullptr;
    QWidget* m_saving = nullptr;
    ElidedLabel* m_boardName = nullptr;
    EditorView* m_editor = nullptr;
};

} // namespace pellor
