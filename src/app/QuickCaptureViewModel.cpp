/*
 * Holds the quick-capture draft and turns a submitted text into an item, which the callbacks in
 * m_deps store. submit() raises m_submitting, builds the item and starts the coroutine add(),
 * which lowers the flag once the answer is in. A kept item clears the draft and asks for the panel
 * to close; a refused one stays in m_refusedAdd for the next submit to the same board. The state
 * is not stored: state() works it out from the callbacks at each call.
 */
#include "app/QuickCaptureViewModel.h"

#include <QPointer>

#include <algorithm>

namespace pellor {

QuickCaptureViewModel::QuickCaptureViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
}

std::optional<Board> QuickCaptureViewModel::board() const
{
    return m_deps.board ? m_deps.board() : std::nullopt;
}

QuickCaptureViewModel::State QuickCaptureViewModel::state() const
{
    if (board())
        return State::Editor;
    if (m_deps.boardId && m_deps.boardId())
        return State::Loading;
    return State::NoBoard;
}

void QuickCaptureViewModel::refreshState()
{
    emit stateChanged();
}

void QuickCaptureViewModel::setDraft(const QString& draft)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    emit draftChanged(m_draft);
}

void QuickCaptureViewModel::resetDraft()
{
    setDraft(QString());
    m_refusedAdd.reset();
    m_didSubmit = false;
}

Item QuickCaptureViewModel::makeItem(const QString& text, const Board& board, const std::optional<User>& profile,
                                     const std::optional<User>& signedIn)
{
    Item item;
    item.id = QUuid::createUuid();
    item.content = text.trimmed();
    item.status = ItemStatus::todo;
    qint64 highest = 0;
    for (const Item& existing : board.items)
        highest = std::max(highest, existing.order);
    // One past the highest order: 3, 7 and 5 give 8. The search starts from 0, so orders that are
    // all negative give 1.
    item.order = board.items.isEmpty() ? 1 : highest + 1;
    item.boardId = board.id;
    item.createdBy = profile ? profile->id : signedIn ? signedIn->id : QUuid::createUuid();
    if (profile)
        item.author = profile->email;
    else if (signedIn)
        item.author = signedIn->email;
    item.createdAt = QDateTime::currentDateTimeUtc();
    item.updatedAt = QDateTime::currentDateTimeUtc();
    item.revision = 0;
    item.didSync = false;
    return item;
}

void QuickCaptureViewModel::submit(const QString& text, const PendingLinkTitlesPtr& titles)
{
    if (m_submitting)
        return;
    const std::optional<Board> target = board();
    if (!target)
        return;
    if (text.trimmed().isEmpty())
        return;
    m_submitting = true;
    m_didSubmit = true;
    emit submittingChanged(true);
    Item item = makeItem(text, *target, m_deps.profile ? m_deps.profile() : std::nullopt,
                         m_deps.signedIn ? m_deps.signedIn() : std::nullopt);
    // Comes before followLinkTitles, so the titles are followed under the id the item is sent
    // with.
    if (m_refusedAdd && m_refusedAdd->boardId == item.boardId)
        item = item.withIdentityOf(*m_refusedAdd);
    if (titles && m_deps.followLinkTitles)
        m_deps.followLinkTitles(item.id, titles);
    add(std::move(item), *target);
}

QCoro::Task<> QuickCaptureViewModel::add(Item item, Board board)
{
    // Turns null if the view model is destroyed during the wait, so it is checked before any
    // member is touched again.
    const QPointer<QuickCaptureViewModel> self(this);
    // A copy in the coroutine's own frame, so the callable outlives m_deps.
    const auto addItem = m_deps.addItem;
    bool kept = false;
    const Item sent = item;
    // Without the callback, kept stays false and the item counts as refused.
    if (addItem)
        kept = co_await addItem(std::move(item), std::move(board));
    if (!self)
        co_return;
    m_submitting = false;
    emit submittingChanged(false);
    // An item that could not be kept leaves the text where it was, so
    // nothing the user wrote is lost; the engine has said why.
    if (!kept) {
        m_refusedAdd = sent;
        co_return;
    }
    m_refusedAdd.reset();
    setDraft(QString());
    emit dismissRequested();
}

} // namespace pellor
