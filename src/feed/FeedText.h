#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace pellor {

// The small text pieces the feed's views share.
class FeedText {
public:
    // The widget's font at a pixel size and weight.
    static QFont font(const QWidget* widget, int pixelSize, QFont::Weight weight = QFont::Normal);
    // A label that shows its text as plain text, in one colour.
    static QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
};

} // namespace pellor
