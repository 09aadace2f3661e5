/*
 * Replaces dates and times in styled text with badges, each an object character between two thin
 * spaces. Candidates from the detector are taken from the end of the text to its start and dropped
 * if they overlap a chosen one, touch a link or code, or get no badge text.
 */
#include "text/TemporalFormatter.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace pellor {

TemporalFormatter::TemporalFormatter(qreal basePointSize, const QLocale& locale)
    : m_basePointSize(basePointSize)
    , m_detector(locale)
{
}

qreal TemporalFormatter::badgeFontSize(qreal sourcePointSize)
{
    // 16 points give 12.8, and sources below 11.25 points stay at the floor of 9.
    return std::max(sourcePointSize * 0.8, 9.0);
}

void TemporalFormatter::applyTemporalBadges(StyledText& text) const
{
    if (text.isEmpty())
        return;
    QList<DateDetector::Match> candidates = DateDetector::candidates(text.text());
    if (candidates.isEmpty())
        return;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.start > b.start; });

    // Badges are chosen from the end and go in together at the close, so
    // every position and attribute read here is that of the text as it came.
    const QString original = text.text();
    QList<StyledText::Replacement> badges;
    QHash<QString, std::optional<QString>> badgeTexts;
    std::vector<bool> claimed(size_t(original.size()), false);
    qsizetype untouchedEnd = original.size();

    for (const DateDetector::Match& match : std::as_const(candidates)) {
        const qsizetype end = match.start + match.length;
        if (match.start < 0 || end > original.size())
            continue;
        // Skips a candidate whose characters were all claimed before. An empty match goes too,
        // since all_of is true for an empty range.
        if (std::all_of(claimed.begin() + match.start, claimed.begin() + end, [](bool c) { return c; }))
            continue;
        // Claimed before the other checks, so when this match is rejected, a later one with the
        // same start and no greater length gets no second try.
        std::fill(claimed.begin() + match.start, claimed.begin() + end, true);
        // With a badge chosen at 20, a candidate from 15 to 22 is passed over while one from 15 to
        // 20 still fits.
        if (end > untouchedEnd)
            continue; // reaches into a badge already in place

        bool excluded = false;
        for (const StyledText::Run& run : text.runsIn(match.start, match.length)) {
            const TextAttributes& a = run.attributes;
            // One such run anywhere in the match rules out the whole match.
            if (a.badge || !a.link.isEmpty() || a.color == ColorRole::CodeAccent || a.color == ColorRole::Link) {
                excluded = true;
                break;
            }
        }
        if (excluded)
            continue;

        // A text repeats its dates and times; each distinct one is parsed once.
        const QString matched = original.mid(match.start, match.length);
        auto known = badgeTexts.find(matched);
        // A text that gives no badge is remembered as well, as an empty optional.
        if (known == badgeTexts.end())
            known = badgeTexts.insert(matched, m_detector.badgeText(matched));
        const std::optional<QString> badge = *known;
        if (!badge)
            continue;

        // The first character's size stands for the whole match, and a run without a size of its
        // own uses the base size.
        const qreal sourceSize = text.attributesAt(match.start).fontPointSize.value_or(m_basePointSize);
        const qreal size = badgeFontSize(sourceSize);
        TextAttributes spaces;
        spaces.fontPointSize = size;
        spaces.color = ColorRole::PrimaryText;
        spaces.baselineOffset = baselineLift;
        spaces.lineSpacing = text.attributesAt(match.start).lineSpacing;
        TextAttributes object = spaces;
        object.badge = BadgePayload{*badge, size};

        StyledText badgeText(QString(thinSpace), spaces);
        badgeText.append(QString(objectCharacter), object);
        badgeText.append(QString(thinSpace), spaces);
        badges.append(StyledText::Replacement{match.start, match.length, std::move(badgeText)});
        untouchedEnd = match.start;
    }
    text.applyReplacements(std::move(badges));
}

} // namespace pellor
