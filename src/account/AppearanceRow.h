#pragma once

#include <QList>
#include <QWidget>

namespace pellor {

class AppearanceController;
class AppearanceOptionChip;

// The "Appearance" choice of the account window: one chip per appearance,
// dark first, the current one marked. A tap hands the choice to the
// controller, which refuses light while light is not selectable; the chips
// follow the controller's published choice.
class AppearanceRow : public QWidget {
    Q_OBJECT

public:
    explicit AppearanceRow(AppearanceController& controller, QWidget* parent = nullptr);

    const QList<AppearanceOptionChip*>& chips() const { return m_chips; }

private:
    void showSelection();

    AppearanceController& m_controller;
    QList<AppearanceOptionChip*> m_chips;
};

} // namespace pellor
