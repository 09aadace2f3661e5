#pragma once

#include "ui/Popover.h"
#include <QPointer>
#include <QWidget>

class QLabel;

namespace pellor {

class IconButton;

// Where a board's data lives: "In Cloud" or "On My Mac", and an information
// button whose popover says what that means. The open state is the owner's
// (`openChanged` asks for a change; `setOpen` shows it).
class RemoteInfoView : public QWidget {
    Q_OBJECT

public:
    explicit RemoteInfoView(QWidget* parent = nullptr);

    void setCloud(bool syncWithServer);
    void setOpen(bool open);
    bool isOpen() const { return m_popover != nullptr; }

    QString storageText() const;
    static QString explanation(bool syncWithServer);
    IconButton* infoButton() const { return m_info; }

signals:
    void openRequested(bool open);

private:
    bool m_cloud = false;
    QLabel* m_label;
    IconButton* m_info;
    QPointer<Popover> m_popover;
};

} // namespace pellor
