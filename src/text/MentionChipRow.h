#pragma once

#include "model/BoardUser.h"

#include <QScrollArea>
#include <QUuid>

#include <optional>

class QGraphicsOpacityEffect;
class QHBoxLayout;

namespace pellor {

// The row of member chips under the editor while an "@" name is typed. The
// highlighted chip is the one Return inserts.
class MentionChipRow : public QScrollArea {
    Q_OBJECT
    // How far the row has come in: 0 gone, 1 all there.
    Q_PROPERTY(qreal reveal READ reveal WRITE setReveal)

public:
    explicit MentionChipRow(QWidget* parent = nullptr);

    void setCandidates(const QList<BoardUser>& candidates, const std::optional<QUuid>& highlighted);
    const QList<BoardUser>& candidates() const { return m_candidates; }
    std::optional<QUuid> highlighted() const { return m_highlighted; }
    QWidget* chip(const QUuid& userId) const;
    // Comes in by rising from the bottom edge as it fades in, and goes the
    // same way back, on a spring; the editor grows and shrinks with it.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    qreal reveal() const { return m_reveal; }

    static constexpr int rowHeight = 24 + 10 + 8 + 2;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void chipClicked(const pellor::BoardUser& user);
    void chipHovered(const pellor::BoardUser& user);
    void chipLeft(const pellor::BoardUser& user);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setReveal(qreal reveal);

    QWidget* m_content = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
    bool m_shown = false;
    qreal m_reveal = 0;
    QHBoxLayout* m_layout = nullptr;
    QList<BoardUser> m_candidates;
    std::optional<QUuid> m_highlighted;
};

} // namespace pellor
