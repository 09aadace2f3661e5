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
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    length = std::clamp<qsizetype>(length, 0, m_text.size() - position);
    if (length == 0 && text.isEmpty())
        return;

    splitAt(position);
    splitAt(position + length);
    auto first = std::find_if(m_runs.begin(), m_runs.end(), [&](const Run& run) { return run.start >= position; });
    auto last = std::find_if(first, m_runs.end(), [&](const Run& run) { return run.start >= position + length; });
    const qsizetype index = first - m_runs.begin();
    m_runs.erase(first, last);

    const qsizetype delta = text.size() - length;
    for (qsizetype i = index; i < m_runs.size(); ++i)
        m_runs[i].start += delta;
    if (!text.isEmpty())
        m_runs.insert(index, Run{position, text.size(), attributes});
    m_text.replace(position, length, text);
    merge();
}

qsizetype StyledText::runIndexAt(qsizetype position) const
{
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), position,
                               [](qsizetype value, const Run& run) { return value < run.start; });
    return (it - m_runs.begin()) - 1;
}

TextAttributes StyledText::attributesAt(qsizetype position) const
{
    if (m_runs.isEmpty())
        return {};
    const qsizetype index = runIndexAt(std::min(position, m_text.size() - 1));
    return index >= 0 ? m_runs[index].attributes : m_runs.first().attributes;
}

QList<StyledText::Run> StyledText::runsIn(qsizetype position, qsizetype length) const
{
    QList<Run> result;
    const qsizetype end = position + length;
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
    for (qsizetype index = runIndexAt(position); index < m_runs.size() && m_runs[index].start < position + length; ++index)
        change(m_runs[index].attributes);
    merge();
}

void StyledText::splitAt(qsizetype position)
{
    const qsizetype index = runIndexAt(position);
    if (index < 0 || index >= m_runs.size())
        return;
    Run& run = m_runs[index];
    if (position <= run.start || position >= run.end())
        return;
    Run tail{position, run.end() - position, run.attributes};
    run.length = position - run.start;
    m_runs.insert(index + 1, tail);
}

void StyledText::merge()
{
    QList<Run> merged;
    merged.reserve(m_runs.size());
    for (const Run& run : std::as_const(m_runs)) {
        if (run.length <= 0)
            continue;
        if (!merged.isEmpty() && merged.last().attributes == run.attributes && merged.last().end() == run.start)
            merged.last().length += run.length;
        else
            merged.append(run);
    }
    m_runs = std::move(merged);
}

} // namespace pellor
