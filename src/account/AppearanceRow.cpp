/*
 * Creates the chips and ties them to the controller in one loop: a click only calls setSelection,
 * and the marks move when selectionChanged runs showSelection, so a refused choice leaves them as
 * they were.
 */
#include "account/AppearanceRow.h"

#include "account/AppearanceOptionChip.h"
#include "ui/AppearanceController.h"

#include <QHBoxLayout>

namespace pellor {

AppearanceRow::AppearanceRow(AppearanceController& controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    for (const AppAppearance option : allAppAppearances()) {
        auto* chip = new AppearanceOptionChip(option, this);
        chip->setOptionDisabled(option == AppAppearance::light && !m_controller.lightModeSelectable());
        connect(chip, &QAbstractButton::clicked, this, [this, option] { m_controller.setSelection(option); });
        layout->addWidget(chip);
        m_chips.append(chip);
    }
    connect(&m_controller, &AppearanceController::selectionChanged, this, &AppearanceRow::showSelection);
    // The signal only reports later changes, so the starting choice is shown here, once m_chips is
    // filled.
    showSelection();
}

void AppearanceRow::showSelection()
{
    for (AppearanceOptionChip* chip : std::as_const(m_chips))
        chip->setSelected(chip->option() == m_controller.selection());
}

} // namespace pellor
