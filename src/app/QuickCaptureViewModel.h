#pragma once

#include "model/Board.h"
#include "model/Item.h"
#include "model/User.h"
#include "text/PendingLinkTitles.h"

#include <QDateTime>
#include <QObject>

#include <qcorotask.h>

#include <functional>
#include <optional>

namespace pellor {

// The tray's quick capture without a window: which of its three states
// shows, the draft, and turning a submitted text into a new item of the
// quick-capture board.
class QuickCaptureViewModel : public QObject {
    Q_OBJECT

public:
    enum class State { NoBoard, Loading, Editor };

    struct Dependencies {
        std::function<std::optional<Board>()> board;     // the quick-capture board, when loaded
        std::function<std::optional<QUuid>()> boardId;   // the board chosen for it, loaded or not
        std::function<std::optional<User>()> profile;    // the signed-in user's profile
        std::function<std::optional<User>()> signedIn;   // the signed-in user
        // Adds the item; answers whether it was kept.
        std::function<QCoro::Task<bool>(Item, Board)> addItem;
        // Titles still on their way for links of an item being added go into it as they come.
        std::function<void(const QUuid& itemId, const PendingLinkTitlesPtr&)> followLinkTitles;
    };

    explicit QuickCaptureViewModel(Dependencies dependencies, QObject* parent = nullptr);

    State state() const;
    std::optional<Board> board() const;

    const QString& draft() const { return m_draft; }
    void setDraft(const QString& draft);
    bool isSubmitting() const { return m_submitting; }
    bool didSubmit() const { return m_didSubmit; }
    // Whether the editor takes keyboard focus when it comes on screen.
    bool focusesEditorOnAppear() const { return !m_didSubmit; }

    // The editor's submit: ignored while another runs, without a board or for
    // a blank text. `titles`: those the editor still awaits for its links.
    void submit(const QString& text, const PendingLinkTitlesPtr& titles = nullptr);
    // The editor's cancel (Escape): the draft goes, the panel stays.
    void resetDraft();

    // The item a submit of `text` adds to `board`.
    static Item makeItem(const QString& text, const Board& board, const std::optional<User>& profile,
                         const std::optional<User>& signedIn);

public slots:
    // The board engine's boards or choice changed.
    void refreshState();

signals:
    void stateChanged();
    void draftChanged(const QString& draft);
    void submittingChanged(bool submitting);
    // The add finished and kept the item: close the panel.
    void dismissRequested();

private:
    QCoro::Task<> add(Item item, Board board);

    Dependencies m_deps;
    QString m_draft;
    // The item a refused add was, while its text stays in the editor:
    // submitting the draft again saves that item again.
    std::optional<Item> m_refusedAdd;
    bool m_submitting = false;
    bool m_didSubmit = false;
};

} // namespace pellor
