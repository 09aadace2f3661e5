#pragma once

#include "model/StorageOption.h"

#include <QWidget>

class QLabel;

namespace pellor {

class AnimatedLevel;

// One storage choice of the new-board sheet: its title and a radio mark,
// its description while chosen, and a sign-in hint while unavailable.
class StorageOptionCard : public QWidget {
    Q_OBJECT

public:
    explicit StorageOptionCard(StorageOption option, QWidget* parent = nullptr);

    void setState(bool selected, bool enabled);
    StorageOption option() const { return m_option; }
    bool isSelected() const { return m_selected; }
    // How far the chosen look has come in: 0 not chosen, 1 chosen.
    qreal selection() const;
    bool isAvailable() const { return m_available; }
    QLabel* description() const { return m_description; }
    QLabel* signInHint() const { return m_hint; }

    static QString title(StorageOption option);
    static QString descriptionText(StorageOption option);

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    StorageOption m_option;
    bool m_selected = false;
    AnimatedLevel* m_selection;
    bool m_available = true;
    QLabel* m_title;
    QWidget* m_radio;
    QLabel* m_description;
    QLabel* m_hint;
};

} // namespace pellor
