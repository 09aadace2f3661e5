#pragma once

#include "model/Item.h"

#include <QWidget>

namespace pellor {

// The details popover of a card: when the item was created and last
// updated, and by whom.
class ItemDetailsView : public QWidget {
    Q_OBJECT

public:
    explicit ItemDetailsView(const Item& item, QWidget* parent = nullptr);

    // A medium date and short time in the user's locale and time zone.
    static QString formatted(const QDateTime& when);
};

} // namespace pellor
