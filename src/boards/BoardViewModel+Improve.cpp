#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "model/ImproveTextResponse.h"

#include <QPointer>

namespace pellor {

QCoro::Task<std::optional<QString>> BoardViewModel::improveItemText(Item item, ModelContext& context)
{
    std::exception_ptr failure;
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    try {
        // The item's own board, whatever is selected; the text as the card has it.
        const ImproveTextResponse answer = co_await m_boardRepo.improveText(item.boardId, item);
        co_return answer.improved;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || store.expired())
        co_return std::nullopt; // the window closed meanwhile

    // A local board is never removed for a refusal it cannot have earned.
    const std::optional<Board> held = board(item.boardId);
    if (held && held->syncWithServer && co_await handleBoardAccessError(failure, item.boardId, context))
        co_return std::nullopt;
    showErrorToast(errorDescription(failure), 4.0);
    co_return std::nullopt;
}

} // namespace pellor
