/*
 * Holds the rules of the new-board sheet without any widgets, leaving the joining, trimming and
 * cutting of text to BoardName. The emoji and the name are stored apart and joined when they are
 * counted or handed over.
 */
#include "settings/NewBoardForm.h"

#include "model/BoardName.h"
#include "model/Graphemes.h"

namespace pellor {

void NewBoardForm::prepare(bool isLoggedIn)
{
    m_selection = isLoggedIn ? StorageOption::cloud : StorageOption::local;
}

bool NewBoardForm::isOptionEnabled(StorageOption option, bool isLoggedIn)
{
    return option == StorageOption::local || isLoggedIn;
}

void NewBoardForm::select(StorageOption option, bool isLoggedIn)
{
    // A refused option keeps the earlier choice rather than falling back to another.
    if (isOptionEnabled(option, isLoggedIn))
        m_selection = option;
}

void NewBoardForm::setEmoji(const std::optional<QString>& emoji)
{
    // The emoji shares the character limit with the name, so the name is fitted again after the
    // emoji changes.
    m_emoji = emoji;
    BoardName::limitName(m_name, m_emoji, characterLimit);
}

QString NewBoardForm::handleNameChange(const QString& oldText, const QString& newText)
{
    // One edit can change the flag, the emoji and the name together, so all three are taken over
    // from the result.
    const BoardName::FieldEdit edit =
        BoardName::applyFieldEdit(oldText, newText, m_emoji, m_awaitingEmojiSelection, characterLimit);
    m_awaitingEmojiSelection = edit.awaitingPaletteEmoji;
    m_emoji = edit.emoji;
    m_name = edit.text;
    return m_name;
}

QString NewBoardForm::counterText() const
{
    return QStringLiteral("%1/%2").arg(graphemeCount(BoardName::joinEmoji(m_emoji, m_name))).arg(characterLimit);
}

bool NewBoardForm::canSave() const
{
    // Joined without the emoji, so an emoji alone, or a name of spaces, cannot be saved.
    return !BoardName::joinEmoji(std::nullopt, m_name).isEmpty();
}

std::optional<NewBoardForm::Result> NewBoardForm::result() const
{
    if (!canSave())
        return std::nullopt;
    return Result{BoardName::joinEmoji(m_emoji, m_name), m_selection == StorageOption::cloud};
}

void NewBoardForm::reset()
{
    // The storage choice is left alone; prepare() sets it at the next showing.
    m_name.clear();
    m_emoji.reset();
    m_awaitingEmojiSelection = false;
}

} // namespace pellor
