#include "text/EditorTextModel.h"

#include "text/TypographicReplacements.h"

#include "model/WellFormedText.h"

#include <algorithm>

namespace pellor {

namespace {

constexpr QChar guard = TypographicReplacements::guard;

// What one edit changed: [start, before - suffix) became [start, after - suffix).
struct Change {
    qsizetype start = 0;
    qsizetype suffix = 0;
};

Change changeBetween(const QString& before, const QString& after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    Change change;
    while (change.start < shorter && before.at(change.start) == after.at(change.start))
        ++change.start;
    while (change.suffix < shorter - change.start
           && before.at(before.size() - 1 - change.suffix) == after.at(after.size() - 1 - change.suffix))
        ++change.suffix;
    return change;
}

// Kept stretches before the edit stay, those after it move with it, and one
// the edit reached into is no longer kept. They are in order and apart, so
// only the edited place is looked for; the rest move by one addition each.
void followEdit(QList<TextRange>& kept, const QString& before, const QString& after)
{
    if (kept.isEmpty())
        return;
    const Change change = changeBetween(before, after);
    const qsizetype removedEnd = before.size() - change.suffix;
    const auto touched = std::partition_point(kept.begin(), kept.end(),
                                              [&](const TextRange& range) { return range.end() <= change.start; });
    const auto untouched = std::partition_point(touched, kept.end(),
                                                [&](const TextRange& range) { return range.location < removedEnd; });
    const qsizetype delta = after.size() - before.size();
    for (auto range = untouched; range != kept.end(); ++range)
        range->location += delta;
    kept.erase(touched, untouched);
}

// The selection with the unit at `position` taken out of the text.
TextRange withoutUnitAt(const TextRange& selection, qsizetype position)
{
    if (selection.isNone())
        return selection;
    const auto map = [&](qsizetype offset) { return offset > position ? offset - 1 : offset; };
    const qsizetype start = map(selection.location);
    return TextRange{start, map(selection.end()) - start};
}

// Guards belong to the display only; the bound text never starts with one,
// however many an edit or the caller's text brought along.
qsizetype leadingGuards(const QString& text)
{
    qsizetype count = 0;
    while (count < text.size() && text.at(count) == guard)
        ++count;
    return count;
}

// Every place the typing rules would rewrite, in order, overlapping ones as one.
QList<TextRange> replaceableSequences(const QString& text)
{
    QList<TextRange> found;
    for (const auto& pair : TypographicReplacements::table()) {
        for (qsizetype from = 0; (from = text.indexOf(pair.first, from)) >= 0; ++from)
            found.append(TextRange{from, pair.first.size()});
    }
    std::sort(found.begin(), found.end(), [](const TextRange& a, const TextRange& b) { return a.location < b.location; });
    QList<TextRange> merged;
    for (const TextRange& range : std::as_const(found)) {
        if (!merged.isEmpty() && range.location <= merged.last().end())
            merged.last().length = std::max(merged.last().end(), range.end()) - merged.last().location;
        else
            merged.append(range);
    }
    return merged;
}

} // namespace

TextRange EditorTextModel::insertedRange(const QString& before, const QString& after)
{
    const Change change = changeBetween(before, after);
    return TextRange{change.start, after.size() - change.suffix - change.start};
}

bool EditorTextModel::setBoundText(const QString& text)
{
    followEdit(m_kept, m_bound, text);
    QList<qsizetype> none;
    QString normalised = TypographicReplacements::normalize(wellFormedText(text), none, m_kept);
    if (const qsizetype guards = leadingGuards(normalised); guards > 0) {
        normalised.remove(0, guards);
        for (TextRange& range : m_kept)
            range.location = std::max<qsizetype>(range.location - guards, 0);
    }
    const QString display = TypographicReplacements::displayText(normalised);
    if (display != m_display) {
        m_selection = TypographicReplacements::shiftSelection(m_selection, display.size() - m_display.size(), display);
        m_display = display;
    }
    m_bound = normalised;
    return normalised != text;
}

bool EditorTextModel::setEditorText(const QString& edited, const TextRange& selection)
{
    // Half a surrogate pair (a paste can bring one) becomes U+FFFD, unit for
    // unit, so the selection and the edit's place stay where they are.
    const QString display = wellFormedText(edited);
    QString text = display;
    TextRange caret = selection;

    // The guard this model put in front is still its own wherever the edit
    // moved it: typed in front of it (Home, then typing) it stands after
    // the new text, and it leaves with the rest of the display's make-up.
    if (m_display.startsWith(guard)) {
        const Change change = changeBetween(m_display, display);
        qsizetype guardAt = -1;
        if (change.start >= 1)
            guardAt = 0;
        else if (change.suffix >= m_display.size())
            guardAt = display.size() - m_display.size();
        if (guardAt >= 0 && guardAt < text.size() && text.at(guardAt) == guard) {
            text.remove(guardAt, 1);
            caret = withoutUnitAt(caret, guardAt);
        }
    }
    for (qsizetype guards = leadingGuards(text); guards > 0; --guards) {
        text.remove(0, 1);
        caret = withoutUnitAt(caret, 0);
    }

    followEdit(m_kept, m_bound, text);
    QList<qsizetype> offsets;
    if (!caret.isNone())
        offsets = {caret.location, caret.end()};
    const QString normalised = TypographicReplacements::normalize(text, offsets, m_kept);
    m_display = TypographicReplacements::displayText(normalised);
    const qsizetype shift = m_display.size() - normalised.size(); // the guard in front, or nothing
    if (!caret.isNone()) {
        const qsizetype start = std::clamp<qsizetype>(offsets[0] + shift, 0, m_display.size());
        const qsizetype end = std::clamp<qsizetype>(offsets[1] + shift, start, m_display.size());
        caret = TextRange{start, end - start};
    }
    m_selection = caret;
    if (m_bound == normalised)
        return false;
    m_bound = normalised;
    return true;
}

bool EditorTextModel::restoreEditorText(const QString& display, const TextRange& selection)
{
    const qsizetype guards = leadingGuards(display);
    const QString text = wellFormedText(display.mid(guards));
    m_kept = replaceableSequences(text);
    // Shown exactly as the history gave it back, so the view is not rewritten
    // (which would make a new edit and drop what is left to redo).
    m_display = display;
    m_selection = selection;
    if (m_bound == text)
        return false;
    m_bound = text;
    return true;
}

} // namespace pellor
