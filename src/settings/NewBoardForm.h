#pragma once

#include "model/StorageOption.h"

#include <QString>

#include <optional>

namespace pellor {

// The state of the new-board sheet without its widgets: the name (its emoji
// kept apart), the storage choice and the rules for both.
class NewBoardForm {
public:
    static constexpr qsizetype characterLimit = 20;

    struct Result {
        QString name; // the emoji, one space and the trimmed name, or the trimmed name
        bool cloud = false;
    };

    // The sheet is shown: cloud when signed in, this computer otherwise.
    void prepare(bool isLoggedIn);
    // A card was tapped; the cloud card does nothing while signed out.
    void select(StorageOption option, bool isLoggedIn);
    StorageOption selection() const { return m_selection; }
    static bool isOptionEnabled(StorageOption option, bool isLoggedIn);

    // The emoji button was pressed: the palette's next insertion is the emoji.
    void awaitEmoji() { m_awaitingEmojiSelection = true; }
    bool awaitingEmojiSelection() const { return m_awaitingEmojiSelection; }
    void setEmoji(const std::optional<QString>& emoji);
    // One edit of the name field; answers the text the field must now hold.
    QString handleNameChange(const QString& oldText, const QString& newText);

    const QString& name() const { return m_name; }
    const std::optional<QString>& emoji() const { return m_emoji; }
    // "<characters>/20" of the joined, trimmed name.
    QString counterText() const;
    bool canSave() const;
    // What Save hands over; none while the name is blank.
    std::optional<Result> result() const;
    void reset();

private:
    QString m_name;
    std::optional<QString> m_emoji;
    bool m_awaitingEmojiSelection = false;
    StorageOption m_selection = StorageOption::cloud;
};

} // namespace pellor
