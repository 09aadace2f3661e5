#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/ItemUpdateRequests.h"
#include "boards/LocalizedErrorText.h"
#include "model/Graphemes.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"

#include <algorithm>

namespace pellor {

namespace {

// Line breaks at the end of the text, a CRLF counting as one, up to `limit`.
int trailingLineBreaks(QStringView text, int limit)
{
    int count = 0;
    qsizetype end = text.size();
    while (count < limit && end > 0 && text[end - 1] == u'\n') {
        end -= (end >= 2 && text[end - 2] == u'\r') ? 2 : 1;
        ++count;
    }
    return count;
}

} // namespace

std::optional<QString> BoardViewModel::mergedContent(const QString& base, const QString& addition)
{
    const QString trimmedAddition = addition.trimmed();
    if (trimmedAddition.isEmpty())
        return base;

    QString merged;
    if (base.trimmed().isEmpty()) {
        merged = trimmedAddition;
    } else {
        merged = base;
        merged += QString(2 - trailingLineBreaks(base, 2), u'\n');
        merged += trimmedAddition;
    }
    // Cutting at the limit would drop what the user wrote: refuse instead.
    if (graphemeCount(merged) > maxItemCharacters)
        return std::nullopt;
    return merged;
}

QCoro::Task<> BoardViewModel::mergeItem(ItemTransfer transfer, Item target, Board board, ModelContext& context)
{
    if (transfer.itemId == target.id)
        co_return;

    const std::optional<LocalItem> storedSource = LocalDataService::fetchLocalItem(transfer.itemId, context);
    if (!storedSource) {
        showErrorToast(QStringLiteral("Couldn't find the item to merge"), 4.0);
        co_return;
    }
    const Item source = storedSource->toItem();
    if (source.boardId != target.boardId) {
        showErrorToast(QStringLiteral("Items can only be merged within the same board"), 4.0);
        co_return;
    }

    const std::optional<QString> merged = mergedContent(target.content, source.content);
    if (!merged) {
        showErrorToast(QStringLiteral("Couldn't merge: the merged text would be longer than %1 characters.")
                           .arg(maxItemCharacters),
                       4.0);
        co_return;
    }

    const bool cloud = board.syncWithServer;
    const quint64 session = m_signOutCount;
    Item mergedTarget = target;
    qint64 revision = target.revision;
    std::optional<LocalDataService::ItemChangeAnswer> answered;
    std::exception_ptr failure;

    // The target first: when anything fails after it, both texts still exist.
    if (*merged != target.content) {
        mergedTarget.content = *merged;
        mergedTarget.updatedAt = QDateTime::currentDateTimeUtc();
        if (cloud) {
            const UpdateItemRequest request = ItemUpdateRequests::wholeItem(mergedTarget);
            try {
                const ItemResponse answer = co_await m_boardRepo.updateItem(board.id, target.id, request);
                answered = LocalDataService::ItemChangeAnswer{board.id, answer.revision, answer.updatedAt,
                                                              ItemUpdateRequests::carriedFields(request)};
                mergedTarget.updatedAt = answer.updatedAt;
                mergedTarget.revision = answer.revision;
                mergedTarget.didSync = true;
                revision = std::max(answer.revision, target.revision);
                // The deletion that follows takes the next revision: both are this computer's.
                m_revisionHighlightController->noteOwnRevision(board.id, answer.revision);
            } catch (...) {
                failure = std::current_exception();
            }
            if (session != m_signOutCount)
                co_return; // signed out meanwhile: the items are gone with the account's data
            if (!failure)
                forgetUnacknowledgedWrite(target.id, context);
            else if (outcomeUnknown(failure))
                noteUnacknowledgedWrite(request, mergedTarget, target, context);
            if (failure) {
                if (!co_await handleBoardAccessError(failure, board.id, context))
                    showErrorToast(QStringLiteral("Couldn't update the destination item. ")
                                       + localizedErrorDescription(failure),
                                   4.0);
                co_return;
            }
        }
        try {
            noteItemWritten(target.id);
            if (!cloud) {
                LocalDataService::updateLocalItem(mergedTarget, context);
            } else if (const std::optional<Item> stored
                       = LocalDataService::applyItemChange(target, mergedTarget, answered, context)) {
                mergedTarget = *stored;
            }
        } catch (...) {
            showErrorToast(QStringLiteral("Couldn't update item locally. ")
                               + localizedErrorDescription(std::current_exception()),
                           4.0);
            co_return;
        }
    }

    if (cloud) {
        try {
            const ItemResponse answer = co_await m_boardRepo.deleteItem(board.id, source.id);
            if (session != m_signOutCount)
                co_return;
            forgetUnacknowledgedWrite(source.id, context);
            noteItemWritten(source.id);
            LocalDataService::deleteLocalItem(source.id, context);
            revision = std::max(answer.revision, revision);
        } catch (...) {
            failure = std::current_exception();
        }
        if (session != m_signOutCount)
            co_return;
        if (failure && outcomeUnknown(failure))
            m_revisionHighlightController->noteOwnUnnumberedRevision(board.id);
        if (failure) {
            if (!co_await handleBoardAccessError(failure, board.id, context))
                showErrorToast(QStringLiteral("Couldn't delete the merged item. ") + localizedErrorDescription(failure),
                               4.0);
            co_return;
        }
    } else {
        try {
            LocalDataService::deleteLocalItem(source.id, context);
        } catch (...) {
            showErrorToast(QStringLiteral("Couldn't remove the merged item locally. ")
                               + localizedErrorDescription(std::current_exception()),
                           4.0);
            co_return;
        }
    }

    // A board removed meanwhile (deleted, revoked) is not brought back.
    if (std::optional<Board> current = this->board(board.id)) {
        const auto position = std::find_if(current->items.begin(), current->items.end(),
                                           [&](const Item& listed) { return listed.id == mergedTarget.id; });
        if (position != current->items.end())
            *position = mergedTarget;
        else
            current->items.append(mergedTarget);
        current->items.removeIf([&](const Item& listed) { return listed.id == source.id; });
        upsertBoard(*current, revision);
    }
    flashItem(mergedTarget.id);
    track(AnalyticsEvent::itemMerged, {{QStringLiteral("storage"), storageName(cloud)},
                                       {QStringLiteral("synced"), mergedTarget.didSync},
                                       {QStringLiteral("status"), itemStatusText(mergedTarget.status)}});
    showSuccessToast(QStringLiteral("Items merged"), 2.5);
}

} // namespace pellor
