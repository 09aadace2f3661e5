/*
 * Holds the chosen appearance, keeps it in the local store and, once applyToApplication() has been
 * called, carries it into the application's style and palette. Before that call a new selection is
 * stored and announced but recolours nothing. When light mode is not selectable, the constructor
 * and setSelection() both keep light from becoming the selection.
 */
#include "ui/AppearanceController.h"

#include "persistence/LocalStore.h"
#include "persistence/LocalStoreKey.h"
#include "ui/AppStyle.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QStyleFactory>

namespace pellor {

AppearanceController::AppearanceController(LocalStore& store, bool lightModeSelectable, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_lightModeSelectable(lightModeSelectable)
{
    const auto key = LocalStoreKeys::appearanceSelection();
    const AppAppearance stored = m_store.value(key);
    // A stored light choice is also overwritten in the store, so other readers of the key find the
    // appearance really in use.
    if (stored == AppAppearance::light && !m_lightModeSelectable) {
        m_selection = AppAppearance::dark;
        m_store.set(AppAppearance::dark, key);
    } else {
        m_selection = stored;
    }
}

AppearanceController& AppearanceController::shared()
{
    // Created on first use and never deleted, so it stays valid while other statics are destroyed
    // at exit.
    static AppearanceController* instance = new AppearanceController(LocalStore::shared(), false);
    return *instance;
}

void AppearanceController::setSelection(AppAppearance appearance)
{
    if (appearance == m_selection)
        return;
    if (appearance == AppAppearance::light && !m_lightModeSelectable)
        return;
    m_selection = appearance;
    m_store.set(appearance, LocalStoreKeys::appearanceSelection());
    // Colours change before the signal goes out, so a slot that reads the palette gets the new
    // ones.
    if (m_appliesToApplication)
        applyAppearance();
    emit selectionChanged();
}

void AppearanceController::applyToApplication()
{
    m_appliesToApplication = true;
    // If Fusion can't be created the current style stays and just the colours are applied.
    // Otherwise the proxy style owns fusion and the application owns the proxy.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new AppStyle(fusion));
    applyAppearance();
}

void AppearanceController::applyAppearance()
{
    // Goes first: setPalette() sends palette changes to the widgets, and those that then ask
    // Palette for a colour must get the new appearance.
    Palette::setAppearance(m_selection);
    QApplication::setPalette(palette(m_selection));
}

QPalette AppearanceController::palette(AppAppearance appearance)
{
    const bool dark = appearance == AppAppearance::dark;
    const QColor text = Palette::primaryText(appearance);
    const QColor window = Palette::windowBackground(appearance);
    const QColor base = Palette::mainContentBackground(appearance);
    const QColor card = Palette::itemCardBackground(appearance);
    const QColor button = dark ? QColor(58, 58, 62) : QColor(250, 250, 250);
    const QColor accent = Palette::accentColor(appearance);
    const QColor disabledText = dark ? QColor(128, 128, 132) : QColor(160, 160, 164);

    QPalette palette;
    // setColor() without a group writes the active, inactive and disabled groups alike, so the
    // disabled colours have to be set after these lines or they would be overwritten.
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, card);
    palette.setColor(QPalette::ToolTipBase, card);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, Palette::secondaryLabel(appearance));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Palette::systemRed(appearance));
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, Palette::linkColor(appearance));
    palette.setColor(QPalette::LinkVisited, Palette::linkColor(appearance));
    // The bevel shades follow from the button colour: the light button's 250 goes to full white
    // here, and darker(160) takes it down to about 156.
    palette.setColor(QPalette::Light, button.lighter(130));
    palette.setColor(QPalette::Midlight, button.lighter(115));
    palette.setColor(QPalette::Mid, button.darker(130));
    palette.setColor(QPalette::Dark, button.darker(160));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, dark ? QColor(80, 80, 84) : QColor(200, 200, 204));
    return palette;
}

} // namespace pellor
