#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QGraphicsOpacityEffect;

namespace pellor {

class BoardViewModel;
class IconButton;
class PaddedDivider;
class SidebarBoardsViewModel;
class SidebarHeaderSection;
class SidebarListView;
class SidebarModel;
class SidebarViewModel;

// The sidebar column: the header with the mode's title and its menu, the
// board list of the current mode and, while nobody is signed in, the
// sign-in button at its foot. A hide button fades in at the top trailing
// corner while the pointer is near the trailing edge.
class SidebarView : public QWidget {
    Q_OBJECT

public:
    SidebarView(SidebarViewModel& model, SidebarBoardsViewModel& list, BoardViewModel& boards,
                QWidget* parent = nullptr);

    SidebarViewModel& viewModel() const { return m_model; }
    SidebarBoardsViewModel& boardList() const { return m_list; }
    SidebarHeaderSection* header() const { return m_header; }
    SidebarListView* listView() const { return m_listView; }
    SidebarModel* rows() const { return m_rows; }
    IconButton* hideButton() const { return m_hide; }
    QAbstractButton* signInButton() const { return m_signIn; }
    bool isHideButtonShown() const { return m_hideShown; }

    // The app puts the account folder's sign-in button here; clicking it
    // starts the browser sign-in. Takes ownership.
    void setSignInButton(QAbstractButton* button);
    // Or the whole foot of the column, in place of the built-in sign-in
    // area; the widget shows and hides itself with the signed-in state.
    void setFooterWidget(QWidget* footer);

    static constexpr int hideStripWidth = 28;

signals:
    void newBoardRequested();
    void joinBoardRequested();
    void hideRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMode();
    void showSignedInState();
    void setHideShown(bool shown);
    void placeHideButton();

    SidebarViewModel& m_model;
    SidebarBoardsViewModel& m_list;
    SidebarModel* m_rows;
    SidebarHeaderSection* m_header;
    SidebarListView* m_listView;
    PaddedDivider* m_signInRule;
    QWidget* m_signInArea;
    QPointer<QAbstractButton> m_signIn;
    QPointer<QWidget> m_footer;
    IconButton* m_hide;
    QGraphicsOpacityEffect* m_hideOpacity;
    bool m_hideShown = false;
    bool m_appeared = false;
};

} // namespace pellor
