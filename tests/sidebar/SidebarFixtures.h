#pragma once

// Sidebar groups written as short text, so a test reads like the list it
// describes: "A, |blue, B" is board A, a blue divider, board B. Boards are
// named by letter and get a stable identifier per letter; "|" alone is a
// grey divider. Dividers keep an identifier per position in the text unless
// the same text (e.g. "|blue#1") names one.

#include "model/Board.h"
#include "persistence/SidebarDivider.h"
#include "sidebar/SidebarEntry.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUuid>

namespace pellor::test {

inline QUuid letterId(const QString& letter)
{
    static QHash<QString, QUuid> ids;
    auto found = ids.find(letter);
    if (found == ids.end())
        found = ids.insert(letter, QUuid::createUuid());
    return *found;
}

inline Board letterBoard(const QString& letter, bool cloud = false, bool active = true)
{
    Board board;
    board.id = letterId(letter);
    board.name = letter;
    board.syncWithServer = cloud;
    board.isActive = active;
    return board;
}

inline QList<Board> letterBoards(const QString& letters, bool cloud = false)
{
    QList<Board> boards;
    for (const QString& letter : letters.split(QLatin1Char(','), Qt::SkipEmptyParts))
        boards.append(letterBoard(letter.trimmed(), cloud));
    return boards;
}

inline QList<SidebarEntry> entriesFrom(const QString& text)
{
    QList<SidebarEntry> entries;
    int dividerCount = 0;
    for (QString part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (!part.startsWith(QLatin1Char('|'))) {
            entries.append(SidebarEntry::board(letterBoard(part)));
            continue;
        }
        QString colorName = part.mid(1);
        QString key = QStringLiteral("divider-%1").arg(dividerCount++);
        if (const qsizetype hash = colorName.indexOf(QLatin1Char('#')); hash >= 0) {
            key = QStringLiteral("divider-") + colorName.mid(hash + 1);
            colorName = colorName.left(hash);
        }
        const auto color = colorName.isEmpty() ? SidebarDividerColor::subtleGray
                                               : sidebarDividerColorFromText(colorName).value();
        entries.append(SidebarEntry::divider(SidebarDivider{letterId(key), color}));
    }
    return entries;
}

inline QString textOf(const QList<SidebarEntry>& entries)
{
    QStringList parts;
    for (const SidebarEntry& entry : entries) {
        if (entry.isBoard()) {
            parts.append(entry.boardValue().name);
            continue;
        }
        const SidebarDividerColor color = entry.dividerValue().color;
        parts.append(color == SidebarDividerColor::subtleGray ? QStringLiteral("|")
                                                              : QStringLiteral("|") + sidebarDividerColorText(color));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace pellor::test
