#include "text/EditorTextModel.h"

#include "text/TypographicReplacements.h"

namespace pellor {

bool EditorTextModel::setBoundText(const QString& text)
{
    QString normalised = TypographicReplacements::normalize(text);
    const QString display = TypographicReplacements::displayText(normalised);
    if (display != m_display) {
        m_selection = TypographicReplacements::shiftSelection(m_selection, display.size() - m_display.size(), display);
        m_display = display;
    }
    // A guard the caller's text brought along belongs to the display only.
    if (normalised.startsWith(TypographicReplacements::guard))
        normalised.remove(0, 1);
    m_bound = normalised;
    return normalised != text;
}

bool EditorTextModel::setEditorText(const QString& display, const TextRange& selection)
{
    m_selection = selection;
    const QString stripped = display.startsWith(TypographicReplacements::guard) ? display.mid(1) : display;
    const QString normalised = TypographicReplacements::normalize(stripped);
    const QString shown = TypographicReplacements::displayText(normalised);
    if (shown != display)
        m_selection = TypographicReplacements::shiftSelection(m_selection, shown.size() - display.size(), shown);
    m_display = shown;
    if (m_bound == normalised)
        return false;
    m_bound = normalised;
    return true;
}

} // namespace pellor
