#pragma once

#include "cards/CardMenuModel.h"
#include "cards/ItemCardState.h"
#include "model/Board.h"
#include "model/EntitlementsStatus.h"
#include "model/Item.h"
#include "model/ItemTransfer.h"
#include "text/PendingLinkTitles.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace pellor {

// The state and operations of the item cards of one column. Cards are
// painted rows, so what each card remembers (expanded, editing text, AI
// proposal, merge highlight, open popovers) is kept here by item id, and
// every action a card offers is an operation taking the card's item. A card
// never changes a board: changes leave through the five callbacks.
class ItemCardViewModel : public QObject {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void(const Item&)> deleted;
        std::function<void(const Item&)> updated;
        std::function<void(const Item& target, const ItemTransfer& dropped)> merged;
        std::function<void(const Item&)> archived;
        std::function<void(const Item&)> unarchived;
        // Titles of links in an edit just saved, still on their way for the item.
        std::function<void(const QUuid& itemId, const PendingLinkTitlesPtr&)> linkTitlesPending;
    };

    // What the cards read of their surroundings: boards, the column's shared
    // edited and hovered items, the AI call and toasts.
    struct Environment {
        std::function<Board()> selectedBoard;
        std::function<QList<Board>()> boards;
        std::function<QList<Board>()> archivedBoards;
        std::function<std::optional<QUuid>()> editingItemId;
        std::function<void(const std::optional<QUuid>&)> setEditingItemId;
        std::function<std::optional<QUuid>()> hoveredItemId;
        std::function<void(const std::optional<QUuid>&)> setHoveredItemId;
        std::function<QCoro::Task<std::optional<QString>>(Item)> improveText;
        std::function<void(const QString& message, double seconds)> showInfoToast;
    };

    ItemCardViewModel(Environment environment, Callbacks callbacks, QObject* parent = nullptr);

    const ItemCardState& state(const QUuid& itemId) const;
    // Forgets the state of cards no longer shown.
    void retain(const QSet<QUuid>& shownItemIds);
    void clear();

    void setAiAllowance(const std::optional<EntitlementsStatus>& allowance) { m_aiAllowance = allowance; }
    const std::optional<EntitlementsStatus>& aiAllowance() const { return m_aiAllowance; }

    // ---- Derived values ----------------------------------------------------------
    std::optional<Board> itemBoard(const Item& item) const;
    bool isBoardActive(const Item& item) const;
    bool isEditing(const Item& item) const;
    bool isContentTruncated(const Item& item) const;
    bool isDragSource(const Item& item) const;
    bool canImproveText(const Item& item) const;
    QList<BoardUser> members() const;

    // ---- Text block, expansion and inline editing ------------------------------------
    void setContentHeight(const QUuid& itemId, qreal height);
    // A single click: toggles a long text open or closed.
    void click(const Item& item);
    void startEditing(const Item& item, const QString& text);
    // The column's edited item changed (by any card or by the workspace).
    void editingItemIdChanged(const std::optional<Item>& editedItem);
    // The editor's text as the user types.
    void setEditedContent(const QUuid& itemId, const QString& text);
    // `titles`: those the editor still awaits for links of the text.
    void saveEditedContent(const Item& item, const QString& text, const PendingLinkTitlesPtr& titles = nullptr);
    void cancelEditing(const Item& item);
    // An edit the store refused: the card's editor opens again holding the
    // edited text, so nothing typed is lost.
    void reopenRefusedEdit(const Item& edited);

    // ---- Pointer ------------------------------------------------------------------------
    void pointerEntered(const Item& item);
    void pointerLeft(const Item& item) { pointerLeft(item.id); }
    // Also for a card no longer listed, so its hover ends with it.
    void pointerLeft(const QUuid& itemId);
    void setHoveringAssigneeButton(const QUuid& itemId, bool hovering);

    // ---- Assignee ------------------------------------------------------------------------
    QList<BoardUser> sortedBoardUsers() const;
    std::optional<BoardUser> assignedUser(const Item& item) const;
    bool showsAssigneeArea(const Item& item) const;
    bool showsAssigneeButton(const Item& item) const;
    QString assigneeHelpText(const Item& item) const;
    void toggleAssigneePicker(const Item& item);
    void setShowingAssigneePicker(const QUuid& itemId, bool showing);
    void updateAssignee(const Item& item, const std::optional<QUuid>& assignee);

    // ---- Actions ---------------------------------------------------------------------------
    QList<CardMenuModel::Entry> menu(const Item& item) const;
    void trigger(const Item& item, CardMenuModel::Action action);
    void changeStatus(const Item& item, ItemStatus status);
    void showDetails(const Item& item);
    void setShowingMetadata(const QUuid& itemId, bool showing);
    // False when there was nothing to copy.
    bool copyContent(const Item& item);

    // ---- Merge by drop -----------------------------------------------------------------------
    void dragEntered(const Item& item, const std::optional<ItemTransfer>& dragged);
    void dragLeft(const Item& item);
    // True when the drop was taken (and handed on as a merge).
    bool drop(const Item& target, const QList<ItemTransfer>& payloads);
    // A changed item arrived for a shown card.
    void itemChanged(const Item& item);

    // ---- AI improve-text ----------------------------------------------------------------------
    void improveText(const Item& item);
    void acceptProposal(const Item& item);
    void editProposal(const Item& item);
    void cancelProposal(const Item& item);
    // Cards showing the working animation or a proposal.
    QList<QUuid> cardsWithOverlay() const;

    static QString aiLimitMessage();

signals:
    void cardChanged(const QUuid& itemId);
    void detailsRequested(const QUuid& itemId);
    void assigneePickerRequested(const QUuid& itemId);

private:
    ItemCardState& mutableState(const QUuid& itemId);
    void finishEditing();
    QCoro::Task<> improveTask(Item item);

    Environment m_environment;
    Callbacks m_callbacks;
    QHash<QUuid, ItemCardState> m_states;
    std::optional<EntitlementsStatus> m_aiAllowance;
};

} // namespace pellor
