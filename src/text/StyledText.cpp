/*
 * Keeps a string and its sorted attribute runs in step through every edit. The single edits all go
 * through replace(), which splits runs at the edges of the range, swaps the middle and merges
 * equal neighbours again. Attribute changes split and merge in the same way but leave the string
 * alone. A single edit before the end shifts all later runs, so callers with many edits use the
 * batch methods, which go through the runs in offset order.
 */
#include "text/StyledText.h"

#include <algorithm>

namespace pellor {

StyledText::StyledText(const QString& text, const TextAttributes& attributes)
{
    append(text, attributes);
}

void StyledText::append(const QString& text, const TextAttributes& attributes)
{
    insert(m_text.size(), text, attributes);
}

void StyledText::insert(qsizetype position, const QString& text, const TextAttributes& attributes)
{
    replace(position, 0, text, attributes);
}

void StyledText::replace(qsizetype position, qsizetype length, const QString& text,
                         const TextAttributes& attributes)
{
    // Out-of-range input is clamped, not refused: in a text of 10, position 8 with length 5 covers
    // 8 to 10, and a position past the end appends.
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    length = std::clamp<qsizetype>(length, 0, m_text.size() - position);
    if (length == 0 && text.isEmpty())
        return;

    // At the end of the text the clamped length is 0, so there is nothing to remove.
    if (position == m_text.size()) {
        // Appending touches only the last run: building a text piece by piece stays linear.
        appendRun(m_runs, Run{position, text.size(), attributes});
        m_text += text;
        return;
    }

    // After both splits the range consists of whole runs. One run 0 to 10 with 3 to 6 replaced
    // becomes 0 to 3, 3 to 6 and 6 to 10, and just the middle one is removed.
    splitAt(position);
    splitAt(position + length);
    const qsizetype index = firstRunFrom(position);
    const qsizetype last = firstRunFrom(position + length);
    m_runs.remove(index, last - index);

    // index now stands at the first run behind the gap. Putting 5 characters in place of 3 moves
    // that run and the later ones by 2; the new run is inserted afterwards so that it is not
    // shifted as well.
    const qsizetype delta = text.size() - length;
    for (qsizetype i = index; i < m_runs.size(); ++i)
        m_runs[i].start += delta;
    if (!text.isEmpty())
        m_runs.insert(index, Run{position, text.size(), attributes});
    m_text.replace(position, length, text);
    // Equal neighbours can arise just where the edit touches the old runs. For index 0 the lower
    // bound is -1, which mergeRuns clamps.
    mergeRuns(index - 1, index + 1);
}

// Finds the last run starting at or before the position, or -1 if there is none. With runs
// starting at 0, 4 and 9, positions 4 and 8 both give index 1.
qsizetype StyledText::runIndexAt(qsizetype position) const
{
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), position,
                               [](qsizetype value, const Run& run) { return value < run.start; });
    return (it - m_runs.begin()) - 1;
}

// Finds the first run starting at or after the position, or the run count if there is none. With
// runs starting at 0, 4 and 9, position 4 gives index 1 and position 5 gives 2.
qsizetype StyledText::firstRunFrom(qsizetype position) const
{
    auto it = std::lower_bound(m_runs.begin(), m_runs.end(), position,
                               [](const Run& run, qsizetype value) { return run.start < value; });
    return it - m_runs.begin();
}

TextAttributes StyledText::attributesAt(qsizetype position) const
{
    if (m_runs.isEmpty())
        return {};
    // The end of the text has no run of its own, so it is moved back onto the last character. A
    // negative position finds no run and gets the first run's attributes.
    const qsizetype index = runIndexAt(std::min(position, m_text.size() - 1));
    return index >= 0 ? m_runs[index].attributes : m_runs.first().attributes;
}

QList<StyledText::Run> StyledText::runsIn(qsizetype position, qsizetype length) const
{
    QList<Run> result;
    const qsizetype end = position + length;
    // A position before the text gives -1, so the walk starts at run 0. The clipping below then
    // drops what lies outside: a run 2 to 8 asked for [5, 20) comes back as 5 to 8.
    qsizetype index = std::max<qsizetype>(runIndexAt(position), 0);
    for (; index < m_runs.size() && m_runs[index].start < end; ++index) {
        const Run& run = m_runs[index];
        const qsizetype from = std::max(run.start, position);
        const qsizetype to = std::min(run.end(), end);
        if (to > from)
            result.append(Run{from, to - from, run.attributes});
    }
    return result;
}

void StyledText::modify(qsizetype position, qsizetype length,
                        const std::function<void(TextAttributes&)>& change)
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    length = std::clamp<qsizetype>(length, 0, m_text.size() - position);
    if (length == 0)
        return;
    splitAt(position);
    splitAt(position + length);
    const qsizetype first = firstRunFrom(position);
    qsizetype index = first;
    for (; index < m_runs.size() && m_runs[index].start < position + length; ++index)
        change(m_runs[index].attributes);
    // index has stopped at the first run behind the range, so both outer neighbours take part in
    // the merge.
    mergeRuns(first - 1, index);
}

// Writes a new text and run list by taking turns between untouched stretches of the old text and
// the replacements, then puts them in place of the old ones. No offset has to be adjusted for
// earlier edits.
void StyledText::applyReplacements(QList<Replacement> replacements)
{
    if (replacements.isEmpty())
        return;
    // The walk below moves forward through the old text and never goes back, so it needs the edits
    // by offset.
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const Replacement& a, const Replacement& b) { return a.position < b.position; });

    QString text;
    QList<Run> runs;
    qsizetype grownBy = 0;
    for (const Replacement& replacement : std::as_const(replacements))
        grownBy += std::max<qsizetype>(replacement.text.length() - replacement.length, 0);
    text.reserve(m_text.size() + grownBy);
    runs.reserve(m_runs.size() + 2 * replacements.size());

    qsizetype copied = 0; // old offsets before this are in the new text (or replaced)
    qsizetype runIndex = 0;
    const auto skipRunsBefore = [&](qsizetype position) {
        while (runIndex < m_runs.size() && m_runs[runIndex].end() <= position)
            ++runIndex;
    };
    const auto copyUpTo = [&](qsizetype position) {
        if (position <= copied)
            return;
        text += QStringView(m_text).mid(copied, position - copied);
        skipRunsBefore(copied);
        for (; runIndex < m_runs.size() && m_runs[runIndex].start < position; ++runIndex) {
            const Run& run = m_runs[runIndex];
            const qsizetype from = std::max(run.start, copied);
            const qsizetype to = std::min(run.end(), position);
            // The stretch is already in the new text, so old offset `from` is found by counting
            // back from its end. With old 4 to 10 copied and the new text now 20 long, offset 6
            // lands at 20 - (10 - 6) = 16.
            appendRun(runs, Run{text.size() - (position - from), to - from, run.attributes});
            // The run goes on past this position, so runIndex stays on it for the next stretch.
            if (run.end() > position)
                break;
        }
        copied = position;
    };

    for (const Replacement& replacement : std::as_const(replacements)) {
        const qsizetype position = std::clamp<qsizetype>(replacement.position, copied, m_text.size());
        copyUpTo(position);
        const qsizetype offset = text.size();
        for (const Run& run : replacement.text.runs())
            appendRun(runs, Run{offset + run.start, run.length, run.attributes});
        text += replacement.text.text();
        // Jumps over the replaced stretch. The lower bound keeps an edit that ends inside an
        // earlier one from moving the walk back.
        copied = std::clamp<qsizetype>(replacement.position + replacement.length, copied, m_text.size());
    }
    copyUpTo(m_text.size());

    m_text = std::move(text);
    m_runs = std::move(runs);
}

void StyledText::modifyEach(const QList<TextRange>& ranges, const std::function<void(TextAttributes&)>& change)
{
    if (ranges.isEmpty() || m_runs.isEmpty())
        return;
    const auto startsARun = [this](qsizetype position) {
        // The end of the text counts as an edge although no run starts there.
        if (position >= m_text.size())
            return true;
        const qsizetype index = firstRunFrom(position);
        return index < m_runs.size() && m_runs[index].start == position;
    };
    const bool onRunEdges = std::all_of(ranges.begin(), ranges.end(), [&](const TextRange& range) {
        return startsARun(range.location) && startsARun(range.end());
    });
    if (onRunEdges) {
        // The usual case (ranges made of whole runs): change the runs where
        // they are, without building a second list.
        for (const TextRange& range : ranges) {
            for (qsizetype index = firstRunFrom(range.location);
                 index < m_runs.size() && m_runs[index].start < range.end(); ++index)
                change(m_runs[index].attributes);
        }
        // One merge after all the changes, so runs are not shifted in the list again for each
        // range.
        mergeRuns(0, m_runs.size() - 1);
        return;
    }
    QList<Run> runs;
    runs.reserve(m_runs.size() + 2 * ranges.size());
    qsizetype rangeIndex = 0;
    for (const Run& run : std::as_const(m_runs)) {
        // Cut the run at every range edge inside it; changed pieces get `change`.
        qsizetype at = run.start;
        while (at < run.end()) {
            // rangeIndex carries on from run to run, and a range spanning several runs stays
            // current until its end is reached. A run 0 to 10 with a range 3 to 6 gives 0 to 3, a
            // changed 3 to 6, and 6 to 10.
            while (rangeIndex < ranges.size() && ranges[rangeIndex].end() <= at)
                ++rangeIndex;
            if (rangeIndex == ranges.size() || ranges[rangeIndex].location >= run.end()) {
                appendRun(runs, Run{at, run.end() - at, run.attributes});
                break;
            }
            const TextRange& range = ranges[rangeIndex];
            if (range.location > at) {
                appendRun(runs, Run{at, range.location - at, run.attributes});
                at = range.location;
            }
            const qsizetype to = std::min(range.end(), run.end());
            TextAttributes changed = run.attributes;
            change(changed);
            appendRun(runs, Run{at, to - at, changed});
            at = to;
        }
    }
    m_runs = std::move(runs);
}

// Leaves two equal runs side by side, so callers must finish with mergeRuns. A position on a run's
// edge changes nothing.
void StyledText::splitAt(qsizetype position)
{
    const qsizetype index = runIndexAt(position);
    if (index < 0 || index >= m_runs.size())
        return;
    Run& run = m_runs[index];
    if (position <= run.start || position >= run.end())
        return;
    // The tail is taken before the run is shortened, because end() depends on its length. The
    // insert comes last since it can invalidate the reference.
    Run tail{position, run.end() - position, run.attributes};
    run.length = position - run.start;
    m_runs.insert(index + 1, tail);
}

// Packs the runs in place: kept marks the last run that stays, and each later one either joins it
// or moves down behind it. Runs with attributes A, A, B, A become A, B, A, and the one spare slot
// is removed at the end.
void StyledText::mergeRuns(qsizetype from, qsizetype to)
{
    from = std::max<qsizetype>(from, 0);
    to = std::min<qsizetype>(to, m_runs.size() - 1);
    if (to <= from)
        return;
    qsizetype kept = from;
    for (qsizetype i = from + 1; i <= to; ++i) {
        Run& previous = m_runs[kept];
        if (previous.attributes == m_runs[i].attributes && previous.end() == m_runs[i].start)
            previous.length += m_runs[i].length;
        else if (++kept != i)
            m_runs[kept] = std::move(m_runs[i]);
    }
    m_runs.remove(kept + 1, to - kept);
}

// Drops empty pieces and joins a run to the last one if they touch and are equal, so lists built
// through it need no merge afterwards.
void StyledText::appendRun(QList<Run>& runs, const Run& run)
{
    if (run.length <= 0)
        return;
    if (!runs.isEmpty() && runs.last().attributes == run.attributes && runs.last().end() == run.start)
        runs.last().length += run.length;
    else
        runs.append(run);
}

} // namespace pellor
