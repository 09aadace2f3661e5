#pragma once

#include <QColor>
#include <QDialog>

#include <functional>

class QLabel;

namespace pellor {

class ActionButton;

// The confirmation in front of every destructive board action: a title, a
// message, "Cancel" and one coloured primary button. Return confirms and
// Escape cancels. Confirming only runs the action; the caller closes the
// dialog (its actions do, through `close()` or `accept()`).
class DangerConfirmationDialog : public QDialog {
    Q_OBJECT

public:
    DangerConfirmationDialog(const QString& title, const QString& message, const QString& primaryButtonTitle,
                             const QColor& primaryColor, std::function<void()> confirmAction,
                             QWidget* parent = nullptr);

    ActionButton* cancelButton() const { return m_cancel; }
    ActionButton* primaryButton() const { return m_primary; }
    QString title() const;
    QString message() const;

    // Window-modal over `parent`, deleted when closed.
    static DangerConfirmationDialog* present(QWidget* parent, const QString& title, const QString& message,
                                             const QString& primaryButtonTitle, const QColor& primaryColor,
                                             std::function<void()> confirmAction);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_message;
    ActionButton* m_cancel;
    ActionButton* m_primary;
    std::function<void()> m_confirm;
};

} // namespace pellor
