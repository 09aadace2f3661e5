#pragma once

#include <QList>
#include <QString>

namespace pellor {

// The emoji the palette offers: every character that shows as an emoji by
// default, with its Unicode name in lower case for searching.
class EmojiCatalog {
public:
    struct Emoji {
        QString character;
        QString name;
    };

    static const QList<Emoji>& all();
    // Emoji whose name holds every word of `query`, in catalogue order; all of
    // them for a blank query.
    static QList<Emoji> search(const QString& query);
};

} // namespace pellor
