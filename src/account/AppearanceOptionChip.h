#pragma once

#include "persistence/AppAppearance.h"

#include <QAbstractButton>

namespace pellor {

// One choice of the appearance row: its symbol and name ("In progress" after
// the light one), a checkmark and an accent fill while it is the current
// choice. A disabled chip is dimmed and says why in its tooltip.
class AppearanceOptionChip : public QAbstractButton {
    Q_OBJECT

public:
    AppearanceOptionChip(AppAppearance option, QWidget* parent = nullptr);

    AppAppearance option() const { return m_option; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Disables the chip, dims it and gives it its tooltip, or undoes all three.
    void setOptionDisabled(bool disabled);
    qreal drawnOpacity() const { return isEnabled() ? 1.0 : 0.55; }

    QString name() const;
    bool showsInProgress() const { return m_option == AppAppearance::light; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppAppearance m_option;
    bool m_selected = false;
};

} // namespace pellor
