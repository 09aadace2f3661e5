#pragma once

#include "model/BoardUser.h"
#include "ui/AnimatedLevel.h"

#include <QAbstractButton>

namespace pellor {

// One member offered by the mention suggestions: avatar and name on an
// accent pill, outlined more strongly while it is the one Return inserts.
class MentionChip : public QAbstractButton {
    Q_OBJECT

public:
    explicit MentionChip(const BoardUser& user, QWidget* parent = nullptr);

    const BoardUser& user() const { return m_user; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    QSize sizeHint() const override;

signals:
    void hovered(const pellor::BoardUser& user);
    void left(const pellor::BoardUser& user);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont nameFont() const;

    BoardUser m_user;
    QString m_name;
    bool m_highlighted = false;
    AnimatedLevel* m_highlight = AnimatedLevel::repainting(this, Motion::easeInOut(0.12));
};

} // namespace pellor
