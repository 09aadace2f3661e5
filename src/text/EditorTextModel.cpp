#include "text/EditorTextModel.h"

#include "text/TypographicReplacements.h"

namespace pellor {

namespace {

// Guards belong to the display only; the bound text never starts with one,
// however many an edit or the caller's text brought along.
QString withoutLeadingGuards(const QString& text)
{
    qsizetype count = 0;
    while (count < text.size() && text.at(count) == TypographicReplacements::guard)
        ++count;
    return count == 0 ? text : text.mid(count);
}

} // namespace

bool EditorTextModel::setBoundText(const QString& text)
{
    const QString normalised = withoutLeadingGuards(TypographicReplacements::normalize(text));
    const QString display = TypographicReplacements::displayText(normalised);
    if (display != m_display) {
        m_selection = TypographicReplacements::shiftSelection(m_selection, display.size() - m_display.size(), display);
        m_display = display;
    }
    m_bound = normalised;
    return normalised != text;
}

bool EditorTextModel::setEditorText(const QString& display, const TextRange& selection)
{
    m_selection = selection;
    const QString stripped = withoutLeadingGuards(display);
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
