#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QScrollArea;
class QWidget;

namespace pellor {

// Small building blocks the report views share.
class ReportWidgets {
public:
    static QLabel* label(const QString& text, const QFont& font, const QColor& color);
    static void setTextColor(QLabel* label, const QColor& color);
    // A frameless vertical scroll area over `content`, leaving the background to the view.
    static QScrollArea* verticalScrollArea(QWidget* content);
};

} // namespace pellor
