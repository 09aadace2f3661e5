#pragma once

#include <QToolButton>

namespace pellor {

class Spinner;

// The members card's square refresh button; a spinner takes the arrow's
// place while members load, and the button cannot be pressed meanwhile
// (though it keeps the focus).
class RefreshMembersButton : public QToolButton {
    Q_OBJECT

public:
    explicit RefreshMembersButton(QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    Spinner* spinner() const { return m_spinner; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Spinner* m_spinner;
    bool m_loading = false;
};

} // namespace pellor
