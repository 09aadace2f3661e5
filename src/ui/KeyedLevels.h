#pragma once

#include "ui/Motion.h"

#include <QHash>
#include <QObject>
#include <QUuid>

#include <optional>

class QVariantAnimation;

namespace pellor {

// Yes-or-no looks of many painted rows, one level per key (a card, a board
// row), each running from 0 (off) to 1 (on) with motion from wherever it
// stands. A list that paints its rows itself fades their looks this way
// without a widget per row. A key at rest and off is forgotten.
class KeyedLevels : public QObject {
    Q_OBJECT

public:
    explicit KeyedLevels(Motion motion, QObject* parent = nullptr);
    KeyedLevels(Motion on, Motion off, QObject* parent = nullptr);

    qreal level(const QUuid& key) const;
    bool isOn(const QUuid& key) const;
    void setOn(const QUuid& key, bool on);
    // Sets the key's look at once, stopping any motion on its way.
    void jump(const QUuid& key, bool on);
    // Turns `key` on and every other key off.
    void setOnly(const std::optional<QUuid>& key);
    // True while some level is on its way.
    bool isMoving() const;

signals:
    void changed(const QUuid& key);

private:
    struct Entry {
        bool on = false;
        qreal level = 0;
        QVariantAnimation* animation = nullptr;
    };

    void settle(const QUuid& key);

    Motion m_onMotion;
    Motion m_offMotion;
    QHash<QUuid, Entry> m_entries;
};

} // namespace pellor
