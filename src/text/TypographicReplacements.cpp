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

QList<Span> protectedSpans(const QString& text)
{
    QList<Span> spans;
    addCodeSpans(text, spans);
    for (const LinkDetector::Match& link : LinkDetector::detect(text))
        spans.append(Span{link.start, link.end()});

    static const QRegularExpression target(QStringLiteral(R"(\]\(([^)\s]*))"));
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

bool touchesFraction(QChar c)
{
    return c.isDigit() || c == u'/';
}

QString normalizePlain(QString text)
{
    for (const auto& [sequence, replacement] : TypographicReplacements::table()) {
        const bool fraction = sequence == QStringLiteral("1/4") || sequence == QStringLiteral("3/4");
        if (!fraction) {
            text.replace(sequence, replacement);
            continue;
        }
        qsizetype from = 0;
        while ((from = text.indexOf(sequence, from)) >= 0) {
            const qsizetype after = from + sequence.size();
            const bool touched = (from > 0 && touchesFraction(text.at(from - 1)))
                || (after < text.size() && touchesFraction(text.at(after)));
            if (touched) {
                from += 1;
                continue;
            }
            text.replace(from, sequence.size(), replacement);
            from += replacement.size();
        }
    }
    return text;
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
    if (text.isEmpty())
        return text;
    const QList<Span> spans = protectedSpans(text);
    if (spans.isEmpty())
        return normalizePlain(text);
    QString result;
    result.reserve(text.size());
    qsizetype at = 0;
    for (const Span& span : spans) {
        result += normalizePlain(text.mid(at, span.start - at));
        result += QStringView(text).mid(span.start, span.end - span.start);
        at = span.end;
    }
    result += normalizePlain(text.mid(at));
    return result;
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
