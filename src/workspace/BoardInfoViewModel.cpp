/*
 * Holds the panel's copy of the selected board's description and its ownership, loading and
 * editing flags, and emits changed once they are updated. Showing the panel or selecting another
 * board runs refresh, which publishes the known values first and, for a synced board, loads the
 * details in a coroutine. Ownership is worked out only in those two steps, so setCurrentUser has
 * to come before them to count.
 */
#include "workspace/BoardInfoViewModel.h"

#include "api/ApiError.h"
#include "boards/BoardViewModel.h"

#include <QPointer>

namespace pellor {

BoardInfoViewModel::BoardInfoViewModel(BoardViewModel& boards, ModelContext& context, QObject* parent)
    : QObject(parent)
    , m_boards(boards)
    , m_context(context)
{
    // Edits of the same board keep the panel as it is; another board refreshes it.
    connect(&m_boards, &BoardViewModel::selectedBoardChanged, this, [this] {
        if (m_isShown && m_boards.selectedBoard().id != m_shownBoardId)
            refresh();
    });
}

QList<BoardUser> BoardInfoViewModel::members() const
{
    return m_boards.selectedBoard().users;
}

void BoardInfoViewModel::setCurrentUser(const std::optional<User>& user)
{
    m_user = user;
}

std::optional<QUuid> BoardInfoViewModel::currentUserId() const
{
    return m_user ? std::optional<QUuid>(m_user->id) : std::nullopt;
}

// Hiding drops an unfinished edit. Board changes are ignored while hidden, and the refresh on the
// next showing catches up.
void BoardInfoViewModel::setShown(bool shown)
{
    m_isShown = shown;
    if (shown)
        refresh();
    else if (m_isEditing)
        cancelEditing();
}

void BoardInfoViewModel::refresh()
{
    const Board board = m_boards.selectedBoard();
    m_shownBoardId = board.id;
    // A board that isn't synced has no other members to ask about: its user counts as the owner.
    m_isOwner = board.syncWithServer ? board.isOwner(currentUserId()) : true;
    m_text = board.info.value_or(QString());
    if (board.syncWithServer) {
        m_isLoading = true;
        emit changed();
        // The returned task is dropped; the coroutine runs on by itself and reports through
        // changed.
        loadDetails(board);
        return;
    }
    emit changed();
}

// Takes the board by value, since refresh's own copy is gone once the first co_await suspends. The
// view model can be deleted during a wait, so self is checked after each one before members are
// touched.
QCoro::Task<> BoardInfoViewModel::loadDetails(Board board)
{
    QPointer<BoardInfoViewModel> self(this);
    BoardViewModel& boards = m_boards;
    ModelContext& context = m_context;
    std::exception_ptr failure;
    std::optional<BoardDetails> details;
    try {
        details = co_await boards.loadBoardDetails(board.id);
    } catch (...) {
        // Kept for later because co_await isn't allowed inside a catch block, and the handling
        // below has to wait.
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    if (details) {
        // Another board may have been selected meanwhile; its text and ownership must not be
        // overwritten.
        if (m_boards.selectedBoard().id == board.id) {
            m_text = details->board.info.value_or(QString());
            m_isOwner = details->board.isOwner(currentUserId());
        }
        m_isLoading = false;
        emit changed();
        co_return;
    }

    const bool revoked = co_await boards.handleBoardAccessError(failure, board.id, context);
    if (!self)
        co_return;
    if (m_boards.selectedBoard().id == board.id) {
        m_text = board.info.value_or(QString());
        if (!revoked) {
            QString message = tr("Couldn't load the board's details.");
            try {
                // Rethrown only to pick the message by type; an unknown type keeps the general
                // one.
                std::rethrow_exception(failure);
            } catch (const ApiError& error) {
                message = error.description();
            } catch (const std::exception& error) {
                message = QString::fromUtf8(error.what());
            } catch (...) {
            }
            m_boards.showErrorToast(message, 4.0);
        }
    }
    m_isLoading = false;
    emit changed();
}

void BoardInfoViewModel::beginEditing()
{
    if (!m_isOwner)
        return;
    m_isEditing = true;
    emit changed();
}

void BoardInfoViewModel::save(const QString& text)
{
    Board edited = m_boards.selectedBoard();
    // An empty description is stored as empty text, not as none.
    edited.info = text;
    // A selectedBoardChanged set off here causes no refresh, as the id is still m_shownBoardId.
    m_boards.upsertBoard(edited);
    m_boards.updateBoardInfo(edited, m_context);
    m_text = text;
    m_isEditing = false;
    emit changed();
}

void BoardInfoViewModel::cancelEditing()
{
    m_isEditing = false;
    m_text = m_boards.selectedBoard().info.value_or(QString());
    emit changed();
}

} // namespace pellor
