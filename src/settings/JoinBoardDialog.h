#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;

namespace pellor {

class ActionButton;

// The sheet that takes an invitation code. Join hands the code, trimmed at
// both ends, to `onJoin` and closes at once; the join itself, and any
// failure, are reported elsewhere. Escape cancels.
class JoinBoardDialog : public QDialog {
    Q_OBJECT

public:
    JoinBoardDialog(std::function<void(QString code)> onJoin, QWidget* parent = nullptr);

    // The typed code without white space or line breaks at either end.
    static QString cleanedCode(const QString& typed);

    QLineEdit* codeField() const { return m_field; }
    ActionButton* joinButton() const { return m_join; }
    ActionButton* cancelButton() const { return m_cancel; }

    void join();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(QString)> m_onJoin;
    QLineEdit* m_field;
    ActionButton* m_cancel;
    ActionButton* m_join;
};

} // namespace pellor
