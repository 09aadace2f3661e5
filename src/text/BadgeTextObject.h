#pragma once

#include <QColor>
#include <QObject>
#include <QTextObjectInterface>

namespace pellor {

// Sizes and paints the date badges of a QTextDocument built from styled text.
// The document builder registers one per document.
class BadgeTextObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int objectType = QTextFormat::UserObject + 1;
    enum Property { BadgeText = QTextFormat::UserProperty + 1, BadgeFill, BadgeTextColor };

    explicit BadgeTextObject(QObject* parent = nullptr);

    QSizeF intrinsicSize(QTextDocument* document, int positionInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int positionInDocument,
                    const QTextFormat& format) override;

    static QFont badgeFont(QTextDocument* document, const QTextFormat& format);
};

} // namespace pellor
