#pragma once

#include "ui/Motion.h"

#include <QHash>
#include <QObject>
#include <QUuid>

class QVariantAnimation;

namespace pellor {

// Rows of a painted list that grow or shrink to a new height with motion.
// The list asks each row's height through its size hint; a row on its way
// answers with where it stands between the height it showed when the change
// began and the one it is going to, so only that row changes and the rows
// below slide with it. A second change on the way sets off from where the
// row stands.
class RowHeightTransitions : public QObject {
    Q_OBJECT

public:
    explicit RowHeightTransitions(Motion motion, QObject* parent = nullptr);

    // The height the row shows now, given the height it is going to; it is
    // also where a later change of this row sets off from.
    int height(const QUuid& key, int target);
    // The row is going to `target`: it moves there from the height it shows
    // now. A row never shown, or one already going there, just takes it.
    void moveTo(const QUuid& key, int target);
    bool isMoving(const QUuid& key) const;
    bool isMoving() const;
    // Forgets every row (another board or tab).
    void clear();

signals:
    // The row's height changed on its way: the list should lay it out again.
    void stepped(const QUuid& key);

private:
    struct Row {
        int shown = -1;
        int from = 0;
        int to = 0;
        qreal progress = 1;
        QVariantAnimation* animation = nullptr;
    };

    Motion m_motion;
    QHash<QUuid, Row> m_rows;
};

} // namespace pellor
