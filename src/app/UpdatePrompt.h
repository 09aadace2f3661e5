#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace pellor {

class UpdaterViewModel;
struct UpdateCheckResult;

// Shows the answer of a user-initiated update check over the main window,
// and opens the download page when the user asks for it.
class UpdatePrompt : public QObject {
    Q_OBJECT

public:
    UpdatePrompt(UpdaterViewModel& updater, QWidget* window);

    // Title and text of the answer; the feed's version is shown as plain text.
    static QString title(const UpdateCheckResult& result);
    static QString text(const UpdateCheckResult& result, const QString& currentVersion);

private:
    void present(const UpdateCheckResult& result);

    UpdaterViewModel& m_updater;
    QPointer<QWidget> m_window;
};

} // namespace pellor
