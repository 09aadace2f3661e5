#pragma once

#include "persistence/AppAppearance.h"

#include <QObject>
#include <QPalette>

namespace pellor {

class LocalStore;

// The one appearance setting of the app. The shared instance never lets
// light be chosen, so the app always runs dark; a stored light choice is
// turned back into dark when the controller is made.
class AppearanceController : public QObject {
    Q_OBJECT
    Q_PROPERTY(pellor::AppAppearance selection READ selection NOTIFY selectionChanged)

public:
    AppearanceController(LocalStore& store, bool lightModeSelectable, QObject* parent = nullptr);

    // Over the shared settings store, light mode not selectable.
    static AppearanceController& shared();

    AppAppearance selection() const { return m_selection; }
    bool lightModeSelectable() const { return m_lightModeSelectable; }

    // Ignored when unchanged, or light while light is not selectable.
    void setSelection(AppAppearance appearance);

    // Gives the application the Fusion style and the palette of the current
    // selection, and keeps both in step with later changes.
    void applyToApplication();

    static QPalette palette(AppAppearance appearance);

signals:
    void selectionChanged();

private:
    void applyAppearance();

    LocalStore& m_store;
    bool m_lightModeSelectable;
    AppAppearance m_selection = AppAppearance::dark;
    bool m_appliesToApplication = false;
};

} // namespace pellor
