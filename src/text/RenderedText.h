#pragma once

#include "model/BoardUser.h"
#include "text/MentionRange.h"
#include "text/TextTheme.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <memory>

class QPainter;
class QTextDocument;

namespace pellor {

// Item text laid out for painting: one QTextDocument built from the text and
// the board's members, re-built only when either changes and only re-laid
// out when the width changes. Widgets and list delegates share it, so a
// delegate can paint and hit-test rows without a widget per row.
class RenderedText {
public:
    // What lies under a point: a member's mention, a link, or plain text
    // (which the caller hands on to whatever is behind the text).
    struct Hit {
        enum class Kind { None, Mention, Link };
        Kind kind = Kind::None;
        MentionRange mention;
        QUrl url;
    };

    RenderedText();
    ~RenderedText();
    RenderedText(const RenderedText&) = delete;
    RenderedText& operator=(const RenderedText&) = delete;

    // True when the document was rebuilt (the text or the members changed).
    bool setContent(const QString& text, const QList<BoardUser>& members);
    void setTheme(const TextTheme& theme);
    const QString& text() const { return m_text; }

    // Lays the text out at `width` when it differs from the last width;
    // widths that are not positive and finite keep the last one.
    void setWidth(qreal width);
    qreal width() const { return m_width; }

    // The laid-out height at the current width, insets included, in whole
    // points and never below 1.
    int height() const { return m_height; }
    // The height at `width`, leaving the text laid out at that width.
    int heightForWidth(qreal width);

    // Paints with the text's top-left corner at `origin`.
    void paint(QPainter* painter, const QPointF& origin, const QRectF& clip = QRectF()) const;

    // `point` is relative to the text's top-left corner.
    Hit hitTest(const QPointF& point) const;
    // The first line's rectangle of a stretch of text (UTF-16 offsets into
    // the shown text), relative to the top-left corner.
    QRectF rangeRect(qsizetype location, qsizetype length) const;
    QRectF mentionRect(const MentionRange& mention) const { return rangeRect(mention.location, mention.length); }

    const QList<MentionRange>& mentionRanges() const { return m_mentions; }
    QTextDocument* document() const { return m_document.get(); }
    // How many times the document was built; lets tests see the cache work.
    int buildCount() const { return m_buildCount; }

    // The theme in the app's current colours.
    static TextTheme paletteTheme();

    static constexpr qreal fallbackWidth = 480.0;
    static constexpr qreal verticalInset = 2.0;

private:
    void rebuild();
    void relayout();
    int characterAt(const QPointF& documentPoint) const;
    bool rangeContains(qsizetype start, qsizetype length, const QPointF& documentPoint) const;

    QString m_text;
    QList<BoardUser> m_members;
    TextTheme m_theme;
    std::unique_ptr<QTextDocument> m_document;
    QList<MentionRange> m_mentions;
    qreal m_width = fallbackWidth;
    int m_height = 1;
    int m_buildCount = 0;
    bool m_built = false;
};

} // namespace pellor
