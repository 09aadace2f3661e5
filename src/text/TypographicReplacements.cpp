#include "text/TypographicReplacements.h"

#include "text/LinkDetector.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>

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

QList<Span> protectedSpans(const QString& text, const QList<Span>& kept)
{
    QList<Span> spans = kept;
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
bool isEscaped(const QString& text, qsizetype position)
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

// Applies the table to text outside the protected spans. `tracked` holds
// offsets into `text` and comes back as offsets into the result; an offset
// inside a replaced sequence lands right after its replacement.
QString normalizePlain(const QString& text, QList<qsizetype>& tracked)
{
    QString current = text;
    QList<qsizetype> found;
    for (const auto& [sequence, replacement] : TypographicReplacements::table()) {
        const bool fraction = sequence == QStringLiteral("1/4") || sequence == QStringLiteral("3/4");
        found.clear();
        for (qsizetype from = 0; (from = current.indexOf(sequence, from)) >= 0;) {
            const qsizetype after = from + sequence.size();
            if (isEscaped(current, from)) {
                from += 1; // "\<-" is markdown for a literal "<-": it stays as written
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

        const qsizetype shrink = sequence.size() - replacement.size();
        for (qsizetype& position : tracked) {
            qsizetype shift = 0;
            qsizetype moved = -1;
            for (const qsizetype from : std::as_const(found)) {
                if (position >= from + sequence.size()) {
                    shift += shrink;
                } else {
                    if (position > from)
                        moved = from - shift + replacement.size();
                    break;
                }
            }
            position = moved >= 0 ? moved : position - shift;
        }
        current = std::move(next);
    }
    return current;
}

QString normalizeOnce(const QString& text, QList<qsizetype>& tracked, const QList<Span>& kept)
{
    const QList<Span> spans = protectedSpans(text, kept);
    QString result;
    result.reserve(text.size());
    QList<qsizetype> mapped = tracked;
    QList<bool> done(tracked.size(), false);
    qsizetype at = 0;
    const auto addPlain = [&](qsizetype end) {
        QList<qsizetype> local;
        QList<qsizetype> owners;
        for (qsizetype i = 0; i < tracked.size(); ++i) {
            if (!done[i] && tracked[i] >= at && tracked[i] <= end) {
                local.append(tracked[i] - at);
                owners.append(i);
            }
        }
        const qsizetype offset = result.size();
        result += normalizePlain(text.mid(at, end - at), local);
        for (qsizetype k = 0; k < owners.size(); ++k) {
            mapped[owners[k]] = offset + local[k];
            done[owners[k]] = true;
        }
    };
    for (const Span& span : spans) {
        addPlain(span.start);
        for (qsizetype i = 0; i < tracked.size(); ++i) {
            if (!done[i] && tracked[i] > span.start && tracked[i] < span.end) {
                mapped[i] = result.size() + tracked[i] - span.start;
                done[i] = true;
            }
        }
        result += QStringView(text).mid(span.start, span.end - span.start);
        at = span.end;
    }
    addPlain(text.size());
    tracked = mapped;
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
    // The kept stretches ride along with the tracked offsets, so they still
    // cover the same characters after each pass.
    QList<qsizetype> offsets = tracked;
    for (const TextRange& range : std::as_const(kept))
        offsets << range.location << range.end();
    const qsizetype ownCount = tracked.size();
    const auto keptSpans = [&] {
        QList<Span> spans;
        for (qsizetype i = ownCount; i + 1 < offsets.size(); i += 2)
            spans.append(Span{offsets[i], offsets[i + 1]});
        return spans;
    };

    // A replacement can change what the protection finds (a link's extent, a
    // code span), so the rules run until the text holds still: normalising a
    // normalised text changes nothing. Every replacement shortens the text,
    // so this ends; it is one pass more than the changes need.
    QString current = text;
    while (!current.isEmpty()) {
        QString next = normalizeOnce(current, offsets, keptSpans());
        if (next == current)
            break;
        current = std::move(next);
    }
    tracked = offsets.mid(0, ownCount);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const qsizetype start = offsets[ownCount + 2 * i];
        kept[i] = TextRange{start, offsets[ownCount + 2 * i + 1] - start};
    }
    return current;
}

QString TypographicReplacements::firstCharacter(QStringView text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    const qsizetype next = finder.toNextBoundary();
    return text.left(next > 0 ? next : text.size()).toString();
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
