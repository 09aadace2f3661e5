#include "text/TypographicReplacements.h"

#include "text/LinkDetector.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>
#include <numeric>

namespace pellor {

namespace {

struct Span {
    qsizetype start;
    qsizetype end;
};

// Inline code spans: a run of n backticks up to the next run of exactly n.
// A span still open protects the rest of its line (or, for a fence, the rest
// of the text) so code being typed is not rewritten under the caret.
void addCodeSpans(const QString& text, QList<Span>& spans)
{
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != u'`') {
            ++i;
            continue;
        }
        qsizetype runEnd = i;
        while (runEnd < text.size() && text.at(runEnd) == u'`')
            ++runEnd;
        const qsizetype length = runEnd - i;
        qsizetype search = runEnd;
        qsizetype close = -1;
        while (search < text.size()) {
            const qsizetype next = text.indexOf(u'`', search);
            if (next < 0)
                break;
            qsizetype nextEnd = next;
            while (nextEnd < text.size() && text.at(nextEnd) == u'`')
                ++nextEnd;
            if (nextEnd - next == length) {
                close = nextEnd;
                break;
            }
            search = nextEnd;
        }
        if (close < 0) {
            const qsizetype lineEnd = text.indexOf(u'\n', runEnd);
            close = (length >= 3 || lineEnd < 0) ? text.size() : lineEnd;
        }
        spans.append(Span{i, close});
        i = std::max(close, runEnd);
    }
}

// Characters the table writes. Link detection reads them as spaces, so a link
// is found the same way before and after a replacement next to it.
QString maskedForLinks(const QString& text)
{
    static const QString written = [] {
        QString all;
        for (const auto& pair : TypographicReplacements::table())
            all += pair.second;
        return all;
    }();
    QString masked = text;
    for (QChar& c : masked) {
        if (written.contains(c))
            c = u' ';
    }
    return masked;
}

QList<Span> protectedSpans(const QString& text)
{
    QList<Span> spans;
    addCodeSpans(text, spans);
    for (const LinkDetector::Match& link : LinkDetector::detect(maskedForLinks(text)))
        spans.append(Span{link.start, link.end()});

    static const QRegularExpression target(QStringLiteral(R"(\]\(((?:\\[^\s]|[^)\s\\])*))"));
    for (auto it = target.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        spans.append(Span{match.capturedStart(1), match.capturedEnd(1)});
    }
    static const QRegularExpression mention(QStringLiteral(R"((?<![\p{L}\p{N}_])@[\p{L}\p{M}\p{N}._-]+)"));
    for (auto it = mention.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        spans.append(Span{match.capturedStart(), match.capturedEnd()});
    }

    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    QList<Span> merged;
    for (const Span& span : std::as_const(spans)) {
        if (span.end <= span.start)
            continue;
        if (!merged.isEmpty() && span.start <= merged.last().end)
            merged.last().end = std::max(merged.last().end, span.end);
        else
            merged.append(span);
    }
    return merged;
}

// Whether the character at `position` follows an odd run of backslashes.
bool isEscaped(QStringView text, qsizetype position)
{
    qsizetype backslashes = 0;
    while (position - backslashes > 0 && text.at(position - backslashes - 1) == u'\\')
        ++backslashes;
    return backslashes % 2 == 1;
}

bool touchesFraction(QChar c)
{
    return c.isDigit() || c == u'/';
}

// Moves offsets (in order) past the replacement of `sequence` at each of
// `found` (in order) by `replacement`: one walk for them all. An offset
// inside a replaced sequence lands right after its replacement.
template<typename Offsets>
void moveOffsets(Offsets& offsets, const QList<qsizetype>& found, qsizetype sequence, qsizetype replacement)
{
    const qsizetype shrink = sequence - replacement;
    qsizetype passed = 0;
    qsizetype shift = 0;
    for (qsizetype& position : offsets) {
        while (passed < found.size() && position >= found[passed] + sequence) {
            shift += shrink;
            ++passed;
        }
        if (passed < found.size() && position > found[passed])
            position = found[passed] - shift + replacement;
        else
            position -= shift;
    }
}

// Applies the table to text outside the protected spans. `tracked` and
// `edges` hold offsets into `text`, each in order, and come back as offsets
// into the result. `kept` are the stretches left as written, as start and
// end offsets in order and apart: an occurrence that reaches into one is
// passed over.
QString normalizePlain(const QString& text, QList<qsizetype>& tracked, QList<qsizetype>& edges, QList<qsizetype>& kept)
{
    QString current = text;
    QList<qsizetype> found;
    for (const auto& [sequence, replacement] : TypographicReplacements::table()) {
        const bool fraction = sequence == QStringLiteral("1/4") || sequence == QStringLiteral("3/4");
        found.clear();
        qsizetype keptAhead = 0; // the first kept stretch not ended before `from` (its start's index)
        for (qsizetype from = 0; (from = current.indexOf(sequence, from)) >= 0;) {
            const qsizetype after = from + sequence.size();
            if (isEscaped(current, from)) {
                from += 1; // "\<-" is markdown for a literal "<-": it stays as written
                continue;
            }
            while (keptAhead < kept.size() && kept[keptAhead + 1] <= from)
                keptAhead += 2;
            if (keptAhead < kept.size() && kept[keptAhead] < after) {
                from += 1; // reaches into a stretch kept as written
                continue;
            }
            const bool touched = fraction
                && ((from > 0 && touchesFraction(current.at(from - 1)))
                    || (after < current.size() && touchesFraction(current.at(after))));
            if (touched) {
                from += 1;
                continue;
            }
            found.append(from);
            from = after;
        }
        if (found.isEmpty())
            continue;

        QString next;
        next.reserve(current.size());
        qsizetype copied = 0;
        for (const qsizetype from : std::as_const(found)) {
            next += QStringView(current).mid(copied, from - copied);
            next += replacement;
            copied = from + sequence.size();
        }
        next += QStringView(current).mid(copied);
        moveOffsets(tracked, found, sequence.size(), replacement.size());
        moveOffsets(edges, found, sequence.size(), replacement.size());
        moveOffsets(kept, found, sequence.size(), replacement.size());
        current = std::move(next);
    }
    return current;
}

// Whether the table changes anything in `text`, the stretch of the whole
// text from `at`. `kept` holds the whole text's kept stretches (start and
// end offsets, in order and apart), from the one at `stretch` on. This is
// the common case, answered in place: most of a long text is normalised
// already, and its kept stretches are not copied out for it.
bool needsReplacing(QStringView text, const QList<qsizetype>& kept, qsizetype stretch, qsizetype at)
{
    for (const auto& [sequence, replacement] : TypographicReplacements::table()) {
        const bool fraction = sequence == QStringLiteral("1/4") || sequence == QStringLiteral("3/4");
        qsizetype keptAhead = stretch;
        for (qsizetype from = 0; (from = text.indexOf(sequence, from)) >= 0; from += 1) {
            const qsizetype after = from + sequence.size();
            if (isEscaped(text, from))
                continue;
            while (keptAhead < kept.size() && kept[keptAhead + 1] - at <= from)
                keptAhead += 2;
            if (keptAhead < kept.size() && kept[keptAhead] - at < after)
                continue;
            const bool touched = fraction
                && ((from > 0 && touchesFraction(text.at(from - 1)))
                    || (after < text.size() && touchesFraction(text.at(after))));
            if (!touched)
                return true;
        }
    }
    return false;
}

// One pass of the table over the text. `tracked` holds offsets into `text`
// in any order; `kept` the stretches left as written, as start and end
// offsets, in order and apart. Both come back as offsets into the result.
QString normalizeOnce(const QString& text, QList<qsizetype>& tracked, QList<qsizetype>& kept)
{
    const QList<Span> spans = protectedSpans(text);
    QList<qsizetype> order(tracked.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return tracked[a] < tracked[b]; });
    QList<qsizetype> mapped = tracked;
    QList<qsizetype> keptMapped = kept; // shared until an edge moves
    const auto moveEdge = [&](qsizetype index, qsizetype to) {
        if (keptMapped.at(index) != to)
            keptMapped[index] = to;
    };
    qsizetype next = 0;     // the first of `order` not placed yet
    qsizetype nextEdge = 0; // the first kept edge not placed yet
    qsizetype stretch = 0;  // the first kept stretch not ended yet (its start's index)
    QString result;
    result.reserve(text.size());
    qsizetype at = 0;
    // Each stretch of text takes its own offsets and kept edges in one walk,
    // however many there are in the whole text.
    QList<qsizetype> local;
    QList<qsizetype> edges;
    QList<qsizetype> passedOver;
    const auto addPlain = [&](qsizetype end) {
        const qsizetype offset = result.size();
        while (stretch < kept.size() && kept[stretch + 1] <= at)
            stretch += 2;
        if (!needsReplacing(QStringView(text).mid(at, end - at), kept, stretch, at)) {
            // As it stands: everything in it moves by what came before.
            result += QStringView(text).mid(at, end - at);
            for (; next < order.size() && tracked[order[next]] <= end; ++next)
                mapped[order[next]] = offset + tracked[order[next]] - at;
            for (; nextEdge < kept.size() && kept[nextEdge] <= end; ++nextEdge)
                moveEdge(nextEdge, offset + kept[nextEdge] - at);
            return;
        }
        const qsizetype first = next;
        local.clear();
        for (; next < order.size() && tracked[order[next]] <= end; ++next)
            local.append(tracked[order[next]] - at);
        const qsizetype firstEdge = nextEdge;
        edges.clear();
        for (; nextEdge < kept.size() && kept[nextEdge] <= end; ++nextEdge)
            edges.append(kept[nextEdge] - at);
        // The kept stretches this one reaches into, cut to it.
        passedOver.clear();
        for (qsizetype k = stretch; k < kept.size() && kept[k] < end; k += 2)
            passedOver << std::max(kept[k], at) - at << std::min(kept[k + 1], end) - at;
        result += normalizePlain(text.mid(at, end - at), local, edges, passedOver);
        for (qsizetype k = 0; k < local.size(); ++k)
            mapped[order[first + k]] = offset + local[k];
        for (qsizetype k = 0; k < edges.size(); ++k)
            moveEdge(firstEdge + k, offset + edges[k]);
    };
    for (const Span& span : spans) {
        addPlain(span.start);
        for (; next < order.size() && tracked[order[next]] < span.end; ++next)
            mapped[order[next]] = result.size() + tracked[order[next]] - span.start;
        for (; nextEdge < kept.size() && kept[nextEdge] < span.end; ++nextEdge)
            moveEdge(nextEdge, result.size() + kept[nextEdge] - span.start);
        result += QStringView(text).mid(span.start, span.end - span.start);
        at = span.end;
    }
    addPlain(text.size());
    tracked = mapped;
    kept = keptMapped;
    return result;
}

} // namespace

const QList<QPair<QString, QString>>& TypographicReplacements::table()
{
    static const QList<QPair<QString, QString>> pairs{
        {"->", QStringLiteral("\u2192")}, {"<-", QStringLiteral("\u2190")},   {"=>", QStringLiteral("\u21D2")},
        {"<=", QStringLiteral("\u21D0")}, {"---", QStringLiteral("\u2014")},  {"--", QStringLiteral("\u2013")},
        {"...", QStringLiteral("\u2026")}, {"(c)", QStringLiteral("\u00A9")}, {"(r)", QStringLiteral("\u00AE")},
        {"(tm)", QStringLiteral("\u2122")}, {"1/4", QStringLiteral("\u00BC")}, {"3/4", QStringLiteral("\u00BE")},
        {"+-", QStringLiteral("\u00B1")}, {"!=", QStringLiteral("\u2260")},   {">=", QStringLiteral("\u2265")},
    };
    return pairs;
}

QString TypographicReplacements::normalize(const QString& text)
{
    QList<qsizetype> none;
    return normalize(text, none);
}

QString TypographicReplacements::normalize(const QString& text, QList<qsizetype>& tracked)
{
    QList<TextRange> kept;
    return normalize(text, tracked, kept);
}

QString TypographicReplacements::normalize(const QString& text, QList<qsizetype>& tracked, QList<TextRange>& kept)
{
    // The kept stretches in order and apart (those that overlap as one), as
    // start and end offsets that ride along with the text.
    const auto byStart = [](const TextRange& a, const TextRange& b) { return a.location < b.location; };
    if (!std::is_sorted(kept.begin(), kept.end(), byStart))
        std::sort(kept.begin(), kept.end(), byStart);
    QList<qsizetype> edges;
    edges.reserve(kept.size() * 2);
    for (const TextRange& range : std::as_const(kept)) {
        if (range.length <= 0)
            continue;
        if (!edges.isEmpty() && range.location <= edges.last())
            edges.last() = std::max(edges.last(), range.end());
        else
            edges << range.location << range.end();
    }

    // A replacement can change what the protection finds (a link's extent, a
    // code span), so the rules run until the text holds still: normalising a
    // normalised text changes nothing. Every replacement shortens the text,
    // so this ends; it is one pass more than the changes need.
    QString current = text;
    while (!current.isEmpty()) {
        QString next = normalizeOnce(current, tracked, edges);
        if (next == current)
            break;
        current = std::move(next);
    }
    kept.resize(edges.size() / 2);
    for (qsizetype i = 0; i < kept.size(); ++i)
        kept[i] = TextRange{edges[2 * i], edges[2 * i + 1] - edges[2 * i]};
    return current;
}

QString TypographicReplacements::firstCharacter(QStringView text)
{
    if (text.isEmpty())
        return {};
    // A character is a few units long: the finder reads a short start of a
    // long text, and the whole text only when that start is one character.
    constexpr qsizetype reach = 64;
    const QStringView start = text.left(reach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, start.toString());
    const qsizetype next = finder.toNextBoundary();
    if (next > 0 && (next < start.size() || start.size() == text.size()))
        return text.left(next).toString();
    if (start.size() < text.size()) {
        QTextBoundaryFinder whole(QTextBoundaryFinder::Grapheme, text.toString());
        const qsizetype end = whole.toNextBoundary();
        return text.left(end > 0 ? end : text.size()).toString();
    }
    return text.toString();
}

bool TypographicReplacements::isEmojiCharacter(QStringView character)
{
    const QList<uint> scalars = character.toUcs4();
    const bool emoji = std::any_of(scalars.begin(), scalars.end(), [](uint scalar) {
        return u_hasBinaryProperty(UChar32(scalar), UCHAR_EMOJI_PRESENTATION)
            || u_hasBinaryProperty(UChar32(scalar), UCHAR_EMOJI);
    });
    if (!emoji)
        return false;
    if (scalars.size() == 1) {
        const auto category = u_charType(UChar32(scalars.first()));
        const bool alphanumeric = u_isalpha(UChar32(scalars.first())) || u_isdigit(UChar32(scalars.first()))
            || category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK || category == U_COMBINING_SPACING_MARK
            || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
        if (alphanumeric)
            return false;
    }
    return true;
}

QString TypographicReplacements::displayText(const QString& text)
{
    if (text.startsWith(guard)) {
        const QString rest = text.mid(1);
        if (rest.isEmpty())
            return {};
        return isEmojiCharacter(firstCharacter(rest)) ? text : rest;
    }
    if (text.isEmpty() || !isEmojiCharacter(firstCharacter(text)))
        return text;
    return guard + text;
}

TextRange TypographicReplacements::shiftSelection(const TextRange& selection, qsizetype delta, const QString& display)
{
    if (delta == 0 || selection.isNone())
        return selection;
    const qsizetype n = display.size();
    const qsizetype location = std::clamp<qsizetype>(selection.location + delta, 0, n);
    qsizetype length = selection.length;
    if (location + length > n)
        length = std::max<qsizetype>(n - location, 0);
    return TextRange{location, length};
}

} // namespace pellor
