/*
 * Words a notification's title as a list of runs, so that names can stand out from the text
 * between them. The actor and the board are first reduced to a usable name or none; then the type
 * picks the sentence and the missing names pick its variant.
 */
#include "feed/NotificationTitle.h"

#include "api/ApiError.h"

namespace pellor {

QList<NotificationTitle::Run> NotificationTitle::compose(const NotificationItem& item,
                                                         const std::optional<QString>& boardName)
{
    std::optional<QString> actor;
    if (item.actorDisplayName) {
        const QString trimmed = trimmedText(*item.actorDisplayName);
        if (!trimmed.isEmpty())
            actor = trimmed;
    }
    // An empty name counts as none, so the title never ends in a dangling " on ".
    const std::optional<QString> board = boardName && !boardName->isEmpty() ? boardName : std::nullopt;

    QList<Run> runs;
    const auto primary = [&runs](const QString& text) { runs.append({text, false}); };
    const auto secondary = [&runs](const QString& text) { runs.append({text, true}); };

    switch (item.type.kind()) {
    // Actor Ann and board Home give "Ann assigned a new item to you on Home"; with neither known
    // it reads "New item assigned to you".
    case NotificationType::Kind::itemAssigned:
        if (actor) {
            primary(*actor);
            secondary(QStringLiteral(" assigned a new item to "));
        } else {
            secondary(QStringLiteral("New item assigned to "));
        }
        primary(QStringLiteral("you"));
        if (board) {
            secondary(QStringLiteral(" on "));
            primary(*board);
        }
        break;
    case NotificationType::Kind::boardMemberJoined:
        // Without a board reference the wording stays general, even when the actor is known. The
        // last branch uses the same words for a board that is referenced but has no name, and no
        // actor either.
        if (!item.boardId) {
            secondary(QStringLiteral("New board member"));
        } else if (actor && board) {
            primary(*actor);
            secondary(QStringLiteral(" joined "));
            primary(*board);
        } else if (actor) {
            primary(*actor);
            secondary(QStringLiteral(" joined this board"));
        } else if (board) {
            secondary(QStringLiteral("New member joined "));
            primary(*board);
        } else {
            secondary(QStringLiteral("New board member"));
        }
        break;
    case NotificationType::Kind::unknown:
        secondary(QStringLiteral("Notification"));
        break;
    }
    runs.removeIf([](const Run& run) { return run.text.isEmpty(); });
    return runs;
}

} // namespace pellor
