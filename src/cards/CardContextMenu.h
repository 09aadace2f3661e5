#pragma once

#include "cards/CardMenuModel.h"

#include <QMenu>

namespace pellor {

// A card's context menu built from its entries; arrows and Return work in it
// like in any menu. `chosen` tells which entry was picked.
class CardContextMenu : public QMenu {
    Q_OBJECT

public:
    explicit CardContextMenu(const QList<CardMenuModel::Entry>& entries, QWidget* parent = nullptr);

signals:
    void chosen(pellor::CardMenuModel::Action action);
};

} // namespace pellor
