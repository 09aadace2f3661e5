/*
 * Holds the passing state of each card by item id and carries out what the user does to a card.
 * Boards, the edited item and the hovered item belong to the environment and are asked for at each
 * use; changes to items leave through the callbacks. Editing takes two steps: `startEditing`
 * stores a pending text and sets the editing id, and `editingItemIdChanged` must then be called to
 * fill the editor. An AI proposal goes from `improveText` through `improveTask` into the card's
 * state, where it waits to be accepted, edited or cancelled.
 */
#include "cards/ItemCardViewModel.h"

#include "cards/ItemCardRules.h"
#include "cards/MemberLabels.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace pellor {

// The callbacks, `showInfoToast` and `improveText` may be left empty, as each is tested before it
// is called. The environment's board, editing and hover functions are called without a test and
// have to be set.
ItemCardViewModel::ItemCardViewModel(Environment environment, Callbacks callbacks, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_callbacks(std::move(callbacks))
{
}

const ItemCardState& ItemCardViewModel::state(const QUuid& itemId) const
{
    // Reading a card without an entry gives these shared defaults and adds nothing to the hash.
    // Treat the returned reference as short-lived, since adding or removing an entry may
    // invalidate it.
    static const ItemCardState fresh;
    const auto found = m_states.constFind(itemId);
    return found == m_states.cend() ? fresh : *found;
}

ItemCardState& ItemCardViewModel::mutableState(const QUuid& itemId)
{
    // An unknown id gets a default entry here, so the setters that compare through `state` first
    // do not fill the hash with cards that hold only defaults.
    return m_states[itemId];
}

// A dropped card loses its expansion, its edited text and its measured height, and starts from the
// defaults when it is shown again.
void ItemCardViewModel::retain(const QSet<QUuid>& shownItemIds)
{
    for (auto it = m_states.begin(); it != m_states.end();) {
        // A card waiting for the AI keeps its state until the answer arrives.
        if (!shownItemIds.contains(it.key()) && !it->magicState.isWorking)
            it = m_states.erase(it);
        else
            ++it;
    }
}

void ItemCardViewModel::clear()
{
    // Cards waiting for the AI go too, unlike in `retain`.
    m_states.clear();
}

// ---- Derived values ----------------------------------------------------------------

std::optional<Board> ItemCardViewModel::itemBoard(const Item& item) const
{
    return ItemCardRules::itemBoard(item.boardId, m_environment.selectedBoard(), m_environment.boards(),
                                    m_environment.archivedBoards());
}

bool ItemCardViewModel::isBoardActive(const Item& item) const
{
    // A board found in none of the three places counts as inactive, so its cards cannot be edited,
    // assigned, improved or dragged.
    return ItemCardRules::isBoardActive(itemBoard(item));
}

bool ItemCardViewModel::isEditing(const Item& item) const
{
    return m_environment.editingItemId() == item.id;
}

bool ItemCardViewModel::isContentTruncated(const Item& item) const
{
    const ItemCardState& card = state(item.id);
    return ItemCardRules::isContentTruncated(card.contentHeight, card.isExpanded, isEditing(item));
}

bool ItemCardViewModel::isDragSource(const Item& item) const
{
    return ItemCardRules::isDragSource(item, itemBoard(item));
}

bool ItemCardViewModel::canImproveText(const Item& item) const
{
    return ItemCardRules::canImproveText(item, itemBoard(item), isEditing(item));
}

QList<BoardUser> ItemCardViewModel::members() const
{
    return m_environment.selectedBoard().users;
}

// ---- Text block, expansion and inline editing ----------------------------------------------

void ItemCardViewModel::setContentHeight(const QUuid& itemId, qreal height)
{
    // The default height is 0, so a card not measured yet is neither cut nor expandable. No signal
    // follows a new height; the caller has to act on it.
    if (state(itemId).contentHeight == height)
        return;
    mutableState(itemId).contentHeight = height;
}

void ItemCardViewModel::click(const Item& item)
{
    const ItemCardState& card = state(item.id);
    if (!ItemCardRules::isExpandable(card.contentHeight, isEditing(item)))
        return;
    mutableState(item.id).isExpanded = !card.isExpanded;
    emit cardChanged(item.id);
}

void ItemCardViewModel::startEditing(const Item& item, const QString& text)
{
    if (!isBoardActive(item))
        return;
    ItemCardState& card = mutableState(item.id);
    // Stored before the editing id is set, because `editingItemIdChanged` looks for it once the id
    // has changed.
    card.pendingEditedContent = text;
    if (isEditing(item)) {
        // The editing id already names this card and will not change, so the text goes straight
        // into the editor's state.
        card.editedContent = text;
        card.pendingEditedContent.reset();
        card.isExpanded = true;
        emit cardChanged(item.id);
        return;
    }
    // The change handler moves the pending text into the editor.
    m_environment.setEditingItemId(item.id);
}

void ItemCardViewModel::editingItemIdChanged(const std::optional<Item>& editedItem)
{
    const std::optional<QUuid> editing = m_environment.editingItemId();
    for (auto it = m_states.begin(); it != m_states.end(); ++it) {
        // With no card being edited, `editing` equals none of the keys, so every pending text is
        // dropped.
        if (editing == it.key() || !it->pendingEditedContent)
            continue;
        // Another card took the editing over: its pending text is forgotten.
        it->pendingEditedContent.reset();
        emit cardChanged(it.key());
    }
    // Without the matching item the card's pending text is left in place, and a later call that
    // brings the item can still use it.
    if (!editing || !editedItem || editedItem->id != *editing)
        return;
    ItemCardState& card = mutableState(*editing);
    // A pending text, such as a proposal or a refused edit, wins over the item's own content, even
    // when it is empty.
    card.editedContent = card.pendingEditedContent.value_or(editedItem->content);
    card.pendingEditedContent.reset();
    card.isExpanded = true;
    emit cardChanged(*editing);
}

void ItemCardViewModel::setEditedContent(const QUuid& itemId, const QString& text)
{
    mutableState(itemId).editedContent = text;
}

void ItemCardViewModel::finishEditing()
{
    m_environment.setEditingItemId(std::nullopt);
}

void ItemCardViewModel::saveEditedContent(const Item& item, const QString& text, const PendingLinkTitlesPtr& titles)
{
    // On an inactive board the typed text is not handed on; editing simply ends.
    if (!isBoardActive(item)) {
        finishEditing();
        return;
    }
    const QString trimmed = text.trimmed();
    const Item copy = ItemCardRules::withContent(item, trimmed);
    // Editing ends before the change is handed on: `reopenRefusedEdit` gives up while a card is
    // being edited, so a refusal arriving during the callback could not reopen this one otherwise.
    finishEditing();
    mutableState(item.id).editedContent = trimmed;
    emit cardChanged(item.id);
    if (m_callbacks.updated)
        m_callbacks.updated(copy);
    if (titles && m_callbacks.linkTitlesPending)
        m_callbacks.linkTitlesPending(copy.id, titles);
}

void ItemCardViewModel::reopenRefusedEdit(const Item& edited)
{
    // Another card being edited meanwhile keeps its editor; so does a card
    // whose item is no longer listed. A change that kept the text (an
    // assignee, a status) has nothing typed to give back.
    if (m_environment.editingItemId())
        return;
    // Held in a local because `listed` points into its items.
    const Board board = m_environment.selectedBoard();
    const auto listed = std::find_if(board.items.cbegin(), board.items.cend(),
                                     [&](const Item& item) { return item.id == edited.id; });
    if (listed != board.items.cend() && listed->content != edited.content)
        startEditing(edited, edited.content);
}

void ItemCardViewModel::cancelEditing(const Item& item)
{
    finishEditing();
    // Puts the item's own text back in place of what was typed.
    mutableState(item.id).editedContent = item.content;
    emit cardChanged(item.id);
}

// ---- Pointer ----------------------------------------------------------------------------------

void ItemCardViewModel::pointerEntered(const Item& item)
{
    mutableState(item.id).isHovering = true;
    m_environment.setHoveredItemId(item.id);
    emit cardChanged(item.id);
}

void ItemCardViewModel::pointerLeft(const QUuid& itemId)
{
    // A card already dropped by `retain` must not get a new entry just because the pointer left
    // it.
    if (m_states.contains(itemId)) {
        ItemCardState& card = mutableState(itemId);
        card.isHovering = false;
        card.isHoveringAssigneeButton = false;
    }
    // A card entered meanwhile keeps the hover it wrote.
    if (m_environment.hoveredItemId() == itemId)
        m_environment.setHoveredItemId(std::nullopt);
    emit cardChanged(itemId);
}

void ItemCardViewModel::setHoveringAssigneeButton(const QUuid& itemId, bool hovering)
{
    if (state(itemId).isHoveringAssigneeButton == hovering)
        return;
    mutableState(itemId).isHoveringAssigneeButton = hovering;
    emit cardChanged(itemId);
}

// ---- Assignee -----------------------------------------------------------------------------------

QList<BoardUser> ItemCardViewModel::sortedBoardUsers() const
{
    return MemberLabels::sortedByLabel(members());
}

std::optional<BoardUser> ItemCardViewModel::assignedUser(const Item& item) const
{
    return MemberLabels::find(members(), item.assignee);
}

bool ItemCardViewModel::showsAssigneeArea(const Item& item) const
{
    return !item.archivedAt && isBoardActive(item) && !isEditing(item);
}

bool ItemCardViewModel::showsAssigneeButton(const Item& item) const
{
    if (!showsAssigneeArea(item))
        return false;
    if (assignedUser(item))
        return true;
    const ItemCardState& card = state(item.id);
    // An unassigned card shows the button only under the pointer, or while its picker is open, so
    // the button stays when the pointer moves off the card to the picker.
    return (card.isShowingAssigneePicker || card.isHovering) && !members().isEmpty();
}

QString ItemCardViewModel::assigneeHelpText(const Item& item) const
{
    if (const std::optional<BoardUser> user = assignedUser(item))
        return QStringLiteral("Assigned to ") + MemberLabels::displayLabel(*user);
    return QStringLiteral("Assign to a board member");
}

void ItemCardViewModel::toggleAssigneePicker(const Item& item)
{
    if (item.archivedAt || !isBoardActive(item))
        return;
    const bool showing = !state(item.id).isShowingAssigneePicker;
    setShowingAssigneePicker(item.id, showing);
    // Only opening is announced; closing shows in the card's state alone.
    if (showing)
        emit assigneePickerRequested(item.id);
}

void ItemCardViewModel::setShowingAssigneePicker(const QUuid& itemId, bool showing)
{
    if (state(itemId).isShowingAssigneePicker == showing)
        return;
    mutableState(itemId).isShowingAssigneePicker = showing;
    emit cardChanged(itemId);
}

void ItemCardViewModel::updateAssignee(const Item& item, const std::optional<QUuid>& assignee)
{
    // Choosing the present assignee again only closes the picker, so `updatedAt` is not refreshed
    // for a change that changed nothing.
    if (item.archivedAt || !isBoardActive(item) || assignee == item.assignee) {
        setShowingAssigneePicker(item.id, false);
        return;
    }
    const Item copy = ItemCardRules::withAssignee(item, assignee, QDateTime::currentDateTimeUtc());
    if (m_callbacks.updated)
        m_callbacks.updated(copy);
    setShowingAssigneePicker(item.id, false);
}

// ---- Actions ------------------------------------------------------------------------------------

QList<CardMenuModel::Entry> ItemCardViewModel::menu(const Item& item) const
{
    CardMenuModel::Input input;
    input.status = item.status;
    input.isArchived = item.archivedAt.has_value();
    input.isBoardActive = isBoardActive(item);
    input.isEditing = isEditing(item);
    input.canImproveText = canImproveText(item);
    return CardMenuModel::entries(input);
}

void ItemCardViewModel::trigger(const Item& item, CardMenuModel::Action action)
{
    using Action = CardMenuModel::Action;
    // `startEditing` and `improveText` check the board themselves. Status changes, archiving and
    // removal are handed on as asked, so whether they are allowed has to be settled before this
    // call.
    switch (action) {
    case Action::todo:
        changeStatus(item, ItemStatus::todo);
        break;
    case Action::inProgress:
        changeStatus(item, ItemStatus::inProgress);
        break;
    case Action::done:
        changeStatus(item, ItemStatus::done);
        break;
    case Action::archive:
        if (m_callbacks.archived)
            m_callbacks.archived(item);
        break;
    case Action::unarchive:
        if (m_callbacks.unarchived)
            m_callbacks.unarchived(item);
        break;
    case Action::improveText:
        improveText(item);
        break;
    case Action::edit:
        startEditing(item, item.content);
        break;
    case Action::remove:
        if (m_callbacks.deleted)
            m_callbacks.deleted(item);
        break;
    case Action::showDetails:
        showDetails(item);
        break;
    case Action::copyContent:
        copyContent(item);
        break;
    }
}

void ItemCardViewModel::changeStatus(const Item& item, ItemStatus status)
{
    // Unlike an assignment, a status change leaves `updatedAt` as it was.
    if (m_callbacks.updated)
        m_callbacks.updated(ItemCardRules::withStatus(item, status));
}

void ItemCardViewModel::showDetails(const Item& item)
{
    setShowingMetadata(item.id, true);
    // Sent even when the flag was already set, so asking again still reaches the listener.
    emit detailsRequested(item.id);
}

void ItemCardViewModel::setShowingMetadata(const QUuid& itemId, bool showing)
{
    if (state(itemId).isShowingMetadata == showing)
        return;
    mutableState(itemId).isShowingMetadata = showing;
    emit cardChanged(itemId);
}

bool ItemCardViewModel::copyContent(const Item& item)
{
    // While the card is edited, the unsaved text is what gets copied. Trimming only decides
    // whether there is anything to copy: " a " keeps its spaces on the clipboard, and a text of
    // spaces alone returns false.
    const QString text = isEditing(item) ? state(item.id).editedContent : item.content;
    if (text.trimmed().isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(text);
    if (m_environment.showInfoToast)
        m_environment.showInfoToast(QStringLiteral("Copied item content"), 2.5);
    return true;
}

// ---- Merge by drop ------------------------------------------------------------------------------

void ItemCardViewModel::dragEntered(const Item& item, const std::optional<ItemTransfer>& dragged)
{
    if (!isDragSource(item))
        return;
    // A card is no target for itself. Dragging A over A gives false and A over B gives true; a
    // drag whose item is not known also gives true, and `drop` checks the real payload.
    const bool targeted = !(dragged && dragged->itemId == item.id);
    if (state(item.id).isDropTargeted == targeted)
        return;
    mutableState(item.id).isDropTargeted = targeted;
    emit cardChanged(item.id);
}

void ItemCardViewModel::dragLeft(const Item& item)
{
    if (!state(item.id).isDropTargeted)
        return;
    mutableState(item.id).isDropTargeted = false;
    emit cardChanged(item.id);
}

bool ItemCardViewModel::drop(const Item& target, const QList<ItemTransfer>& payloads)
{
    // The merge mark goes first, so it disappears even when the drop is refused below.
    dragLeft(target);
    if (payloads.isEmpty() || !isDragSource(target))
        return false;
    // Only the first payload is merged; further ones are ignored.
    const ItemTransfer& dropped = payloads.first();
    if (dropped.itemId == target.id)
        return false;
    // Only a payload naming an item that really is on the board it names.
    const std::optional<Board> source = ItemCardRules::itemBoard(
        dropped.fromBoardId, m_environment.selectedBoard(), m_environment.boards(), m_environment.archivedBoards());
    // An item marked as deleted does not count as being on the board.
    const bool known = source
        && std::any_of(source->items.cbegin(), source->items.cend(),
                       [&](const Item& item) { return item.id == dropped.itemId && !item.deletedAt; });
    if (!known)
        return false;
    if (m_callbacks.merged)
        m_callbacks.merged(target, dropped);
    return true;
}

void ItemCardViewModel::itemChanged(const Item& item)
{
    // `dragEntered` returns early for an archived card and so would not clear a mark set before
    // the archiving.
    if (item.archivedAt && state(item.id).isDropTargeted) {
        mutableState(item.id).isDropTargeted = false;
        emit cardChanged(item.id);
    }
}

// ---- AI improve-text ------------------------------------------------------------------------------

QString ItemCardViewModel::aiLimitMessage()
{
    return QStringLiteral("You\u2019ve reached your monthly AI limit. It resets on the 1st (UTC).");
}

void ItemCardViewModel::improveText(const Item& item)
{
    if (!isBoardActive(item))
        return;
    ItemCardState& card = mutableState(item.id);
    // Set before the task starts, because the task runs at once up to its first suspension and may
    // even finish within the call. Set afterwards, the flag would stay on with nothing left to
    // clear it.
    card.magicState.isWorking = true;
    card.magicState.result.reset();
    emit cardChanged(item.id);
    improveTask(item);
}

// Takes the item by value so that the coroutine keeps its own copy; a reference could dangle once
// the caller has returned and the answer is still awaited.
QCoro::Task<> ItemCardViewModel::improveTask(Item item)
{
    QPointer<ItemCardViewModel> self(this);
    std::optional<QString> proposal;
    if (m_aiAllowance && m_aiAllowance->remaining >= 1 && m_environment.improveText) {
        proposal = co_await m_environment.improveText(item);
        // The view model may be destroyed during the wait, so no member may be touched before this
        // check.
        if (!self)
            co_return;
    } else if (m_environment.showInfoToast) {
        m_environment.showInfoToast(aiLimitMessage(), 2.5);
    }
    // Looked up only now, since entries may have come and gone during the wait. If this card's
    // entry was cleared, a new one is made to hold the answer. An empty proposal leaves the card
    // idle.
    ItemCardState& card = mutableState(item.id);
    card.magicState.result = proposal;
    card.magicState.isWorking = false;
    emit cardChanged(item.id);
}

void ItemCardViewModel::acceptProposal(const Item& item)
{
    // A copy, so the text stays valid while saving changes the card's state and runs callbacks.
    const std::optional<QString> proposal = state(item.id).magicState.result;
    if (!proposal)
        return;
    saveEditedContent(item, *proposal);
    mutableState(item.id).magicState.result.reset();
    emit cardChanged(item.id);
}

void ItemCardViewModel::editProposal(const Item& item)
{
    const std::optional<QString> proposal = state(item.id).magicState.result;
    if (!proposal)
        return;
    // The proposal becomes the pending text, or goes straight into the editor if this card is
    // already being edited. Only then is it removed from the AI state.
    startEditing(item, *proposal);
    mutableState(item.id).magicState.result.reset();
    emit cardChanged(item.id);
}

void ItemCardViewModel::cancelProposal(const Item& item)
{
    if (!state(item.id).magicState.result)
        return;
    mutableState(item.id).magicState.result.reset();
    emit cardChanged(item.id);
}

QList<QUuid> ItemCardViewModel::cardsWithOverlay() const
{
    QList<QUuid> ids;
    // The ids come in hash order, which must not be relied on. They can include a card that has
    // left the list, as `retain` keeps one the AI is still working on.
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it) {
        if (it->magicState.isShown())
            ids.append(it.key());
    }
    return ids;
}

} // namespace pellor
