#pragma once

#include "model/BoardUser.h"
#include "text/MentionRange.h"
#include "text/StyledText.h"

#include <QList>
#include <QLocale>
#include <QString>

namespace pellor {

// The renderer's content pass, without a widget: item text and board members
// in, styled text with list lines, colours, date badges and mentions out.
// Nothing is cached between calls.
class RichTextRenderer {
public:
    struct Options {
        qreal basePointSize = 16.0;
        QLocale locale = QLocale();
    };

    struct Result {
        StyledText text;
        QList<MentionRange> mentionRanges;
    };

    static Result render(const QString& itemText, const QList<BoardUser>& members, const Options& options);
    static Result render(const QString& itemText, const QList<BoardUser>& members = {});
};

} // namespace pellor
