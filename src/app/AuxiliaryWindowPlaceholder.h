#pragma once

#include <QWidget>

namespace pellor {

// A plain auxiliary window, standing in for its contents until they are built.
class AuxiliaryWindowPlaceholder : public QWidget {
    Q_OBJECT

public:
    AuxiliaryWindowPlaceholder(const QString& title, const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace pellor
