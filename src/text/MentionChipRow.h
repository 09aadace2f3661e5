#pragma once

#include "model/BoardUser.h"

#include <QScrollArea>
#include <QUuid>

#include <optional>

class QHBoxLayout;

namespace pellor {

// The row of member chips under the editor while an "@" name is typed. The
// highlighted chip is the one Return inserts.
class MentionChipRow : public QScrollArea {
    Q_OBJECT

public:
    explicit MentionChipRow(QWidget* parent = nullptr);

    void setCandidates(const QList<BoardUser>& candidates, const std::optional<QUuid>& highlighted);
    const QList<BoardUser>& candidates() const { return m_candidates; }
    std::optional<QUuid> highlighted() const { return m_highlighted; }
    QWidget* chip(const QUuid& userId) const;

signals:
    void chipClicked(const pellor::BoardUser& user);
    void chipHovered(const pellor::BoardUser& user);
    void chipLeft(const pellor::BoardUser& user);

private:
    QWidget* m_content = nullptr;
    QHBoxLayout* m_layout = nullptr;
    QList<BoardUser> m_candidates;
    std::optional<QUuid> m_highlighted;
};

} // namespace pellor
