/*
 * Keeps a board's emoji and its plain name apart while they are edited and joins them for storage
 * as one text. An edit goes through applyFieldEdit, which first looks for a palette emoji, then
 * splits off a leading one, and last cuts the name to the limit. All functions work on their
 * arguments alone, so the caller carries the emoji and the waiting flag from one edit to the next.
 */
#include "model/BoardName.h"

#include "model/Emoji.h"
#include "model/Graphemes.h"
#include "model/WellFormedText.h"

namespace pellor {

namespace {

// Compares by NFC form, so a precomposed letter equals the same letter written with a combining
// mark; identical texts skip the normalization.
bool canonicallyEqual(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    return a.toString().normalized(QString::NormalizationForm_C) == b.toString().normalized(QString::NormalizationForm_C);
}

// Unicode white space and line breaks.
bool isWhiteSpaceOrNewline(QChar c)
{
    return c.isSpace() || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

QString trimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhiteSpaceOrNewline(text[start]))
        ++start;
    while (end > start && isWhiteSpaceOrNewline(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

bool BoardName::isEmojiCharacter(QStringView character)
{
    return containsEmoji(character);
}

BoardName::Parts BoardName::splitLeadingEmoji(const QString& name)
{
    const QList<QStringView> characters = graphemeClusters(name);
    if (characters.isEmpty() || !isEmojiCharacter(characters.first()))
        return Parts{std::nullopt, name};
    // Whole characters equal to a space are dropped: a space carrying a
    // combining mark is a character of its own and stays.
    qsizetype restStart = characters.first().size();
    // Starts at 1 because the emoji itself is already counted in restStart, which is an offset in
    // UTF-16 units, not in characters.
    for (qsizetype i = 1; i < characters.size() && characters[i] == QStringView(u" "); ++i)
        restStart += characters[i].size();
    return Parts{characters.first().toString(), name.mid(restStart)};
}

QString BoardName::joinEmoji(const std::optional<QString>& emoji, const QString& name)
{
    const QString plain = trimmed(name);
    if (!emoji || emoji->isEmpty())
        return plain;
    if (plain.isEmpty())
        return *emoji;
    return *emoji + u' ' + plain;
}

void BoardName::limitName(QString& name, const std::optional<QString>& emoji, qsizetype maxLength)
{
    if (maxLength < 1) {
        name.clear();
        return;
    }
    if (graphemeCount(joinEmoji(emoji, name)) <= maxLength)
        return;
    qsizetype room = maxLength;
    // The emoji and its joining space use up part of the limit: with 20 allowed and a
    // one-character emoji, 18 remain for the name.
    if (emoji && !name.isEmpty())
        room -= graphemeCount(*emoji) + 1;
    // A limit of 1 with an emoji would give -1; at 0 the name is emptied and the emoji stays.
    room = std::max<qsizetype>(room, 0);
    if (graphemeCount(name) > room)
        name = leftGraphemes(name, room);
}

std::optional<QString> BoardName::detectPrependedEmoji(const QString& oldText, const QString& newText)
{
    const QList<QStringView> before = graphemeClusters(oldText);
    const QList<QStringView> after = graphemeClusters(newText);

    // One character more means an insertion: an emoji put before "Plan" makes 4 into 5, and the
    // first difference is at position 0.
    if (after.size() == before.size() + 1) {
        qsizetype position = after.size() - 1; // the old text is a prefix of the new one
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (!canonicallyEqual(before[i], after[i])) {
                position = i;
                break;
            }
        }
        if (isEmojiCharacter(after[position]))
            return after[position].toString();
        return std::nullopt;
    }
    // Covers an emoji that replaced the whole field, where the count need not grow by one.
    if (after.size() == 1 && isEmojiCharacter(after.first()))
        return after.first().toString();
    return std::nullopt;
}

BoardName::FieldEdit BoardName::applyFieldEdit(const QString& oldText, const QString& newText,
                                                const std::optional<QString>& emoji, bool awaitingPaletteEmoji,
                                                qsizetype maxLength)
{
    FieldEdit edit{wellFormedText(newText), emoji, false};
    if (awaitingPaletteEmoji) {
        if (const auto picked = detectPrependedEmoji(oldText, newText)) {
            edit.emoji = picked;
            // Going back to the old text removes the picked emoji wherever the cursor had put it.
            edit.text = oldText;
        }
    }
    // Runs with or without the wait, so an emoji at the start of the text wins over a picked one.
    // Without either, the board keeps the emoji passed in.
    const Parts parts = splitLeadingEmoji(edit.text);
    if (parts.emoji) {
        edit.emoji = parts.emoji;
        edit.text = parts.rest;
    }
    limitName(edit.text, edit.emoji, maxLength);
    // Measured against the raw input, so changes made by wellFormedText also cause a rewrite.
    edit.rewrite = edit.text != newText;
    // The first change after the emoji button ends the wait, found or not.
    edit.awaitingPaletteEmoji = false;
    return edit;
}

} // namespace pellor
