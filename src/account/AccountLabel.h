#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

namespace pellor {

// A plain-text label in one font and colour. Outside text (names, e-mails,
// plan keys) never turns into markup here.
class AccountLabel : public QLabel {
    Q_OBJECT

public:
    AccountLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setColor(const QColor& color);
};

} // namespace pellor
