#pragma once

#include <QLineEdit>
#include <QUuid>

namespace pellor {

// The single-line field of the search bar. It takes the keyboard focus once
// for every new focus token its host hands it (not for the token it was
// made with), and Escape runs the host's action instead of its own.
class SearchField : public QLineEdit {
    Q_OBJECT

public:
    explicit SearchField(const QUuid& initialToken, QWidget* parent = nullptr);

    // Asks for the focus when the token differs from the last one seen;
    // the request runs after the current update and only in a window.
    void setFocusToken(const QUuid& token);
    const QUuid& focusToken() const { return m_focusToken; }

    // Shows the host's text without echoing it back as an edit.
    void showText(const QString& text);

signals:
    void escapePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QUuid m_focusToken;
};

} // namespace pellor
