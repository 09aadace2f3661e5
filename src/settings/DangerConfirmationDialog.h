#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;

namespace pellor {

class ActionButton;

// The confirmation in front of every destructive board action: a title, a
// message, "Cancel" and one coloured primary button. It stands as a sheet
// inside its window (see SheetOverlay). Cancel has focus, so Space never
// destroys anything; Return confirms and Escape cancels. Confirming only runs the action: the caller takes the sheet away
// (`dismiss`); cancelling takes it away by itself.
class DangerConfirmationDialog : public QWidget {
    Q_OBJECT

public:
    DangerConfirmationDialog(const QString& title, const QString& message, const QString& primaryButtonTitle,
                             const QColor& primaryColor, std::function<void()> confirmAction,
                             QWidget* parent = nullptr);

    ActionButton* cancelButton() const { return m_cancel; }
    ActionButton* primaryButton() const { return m_primary; }
    QString title() const;
    QString message() const;

    // A sheet over `window`'s content.
    static DangerConfirmationDialog* present(QWidget* window, const QString& title, const QString& message,
                                             const QString& primaryButtonTitle, const QColor& primaryColor,
                                             std::function<void()> confirmAction);
    // Takes the sheet away (or hides the dialog shown on its own).
    void dismiss();
    // On its way out or gone: it takes no more answers.
    bool isDismissing() const;

    static constexpr int preferredWidth = 360;

signals:
    // "Cancel" or Escape: the sheet is on its way out.
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void cancel();

    QLabel* m_title;
    QLabel* m_message;
    ActionButton* m_cancel;
    ActionButton* m_primary;
    std::function<void()> m_confirm;
};

} // namespace pellor
