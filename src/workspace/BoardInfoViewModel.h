#pragma once

#include "model/Board.h"
#include "model/User.h"

#include <QObject>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <optional>

namespace pellor {

class BoardViewModel;
class ModelContext;

// The state of the board description panel: the description shown or being
// edited, whether the signed-in user may edit it, and the load of a cloud
// board's details that keeps both current.
class BoardInfoViewModel : public QObject {
    Q_OBJECT

public:
    BoardInfoViewModel(BoardViewModel& boards, ModelContext& context, QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    bool isEditing() const { return m_isEditing; }
    bool isOwner() const { return m_isOwner; }
    bool isLoading() const { return m_isLoading; }
    bool isDescriptionEmpty() const { return m_text.trimmed().isEmpty(); }
    // The selected board's members, offered as mentions.
    QList<BoardUser> members() const;

    void setCurrentUser(const std::optional<User>& user);

    // While shown the panel follows the selected board, loading a cloud
    // board's details each time it is shown and each time another is selected.
    void setShown(bool shown);
    void refresh();
    void beginEditing();
    // The editor's submit, with its (already trimmed) text. The panel shows
    // the text at once and keeps it, whatever the engine answers.
    void save(const QString& text);
    void cancelEditing();

signals:
    void changed();

private:
    QCoro::Task<> loadDetails(Board board);
    std::optional<QUuid> currentUserId() const;

    BoardViewModel& m_boards;
    ModelContext& m_context;
    std::optional<User> m_user;
    QString m_text;
    bool m_isEditing = false;
    bool m_isOwner = false;
    bool m_isLoading = false;
    QUuid m_shownBoardId;
    bool m_isShown = false;
};

} // namespace pellor
