/*
 * Turns each finished update check into a modal message box. The constructor subscribes to the
 * updater's signal, so the box appears whichever caller started the check. Its wording comes from
 * two static functions of the result, and a click on the download button hands that same result
 * back to the updater.
 */
#include "app/UpdatePrompt.h"

#include "app/UpdaterViewModel.h"
#include "ui/AlertChrome.h"

#include <QMessageBox>
#include <QPushButton>

namespace pellor {

UpdatePrompt::UpdatePrompt(UpdaterViewModel& updater, QWidget* window)
    : QObject(window)
    , m_updater(updater)
    , m_window(window)
{
    connect(&m_updater, &UpdaterViewModel::checkFinished, this, &UpdatePrompt::present);
}

QString UpdatePrompt::title(const UpdateCheckResult& result)
{
    switch (result.kind) {
    case UpdateCheckResult::Kind::upToDate:
        return tr("You're up to date!");
    case UpdateCheckResult::Kind::available:
        return tr("A new version of Pellor is available!");
    case UpdateCheckResult::Kind::failed:
        break;
    }
    return tr("Update Error!");
}

QString UpdatePrompt::text(const UpdateCheckResult& result, const QString& currentVersion)
{
    switch (result.kind) {
    case UpdateCheckResult::Kind::upToDate:
        return tr("Pellor %1 is currently the newest version available.").arg(currentVersion);
    case UpdateCheckResult::Kind::available:
        // The two-argument arg fills both places in one pass, so a "%2" inside the feed's version
        // would not be replaced in turn.
        return tr("Pellor %1 is now available—you have %2. Would you like to open the download page?")
            .arg(result.latestVersion, currentVersion);
    case UpdateCheckResult::Kind::failed:
        break;
    }
    return result.errorText;
}

void UpdatePrompt::present(const UpdateCheckResult& result)
{
    QMessageBox box(m_window);
    box.setWindowTitle(tr("Software Update"));
    box.setText(title(result));
    box.setInformativeText(text(result, m_updater.options().currentVersion));
    box.setIcon(result.kind == UpdateCheckResult::Kind::failed ? QMessageBox::Warning : QMessageBox::Information);
    // Stays null unless an update is offered, which the test after exec relies on.
    QPushButton* download = nullptr;
    if (result.kind == UpdateCheckResult::Kind::available) {
        download = box.addButton(tr("Open Download Page"), QMessageBox::AcceptRole);
        box.addButton(tr("Later"), QMessageBox::RejectRole);
        box.setDefaultButton(download);
    } else {
        box.addButton(QMessageBox::Ok);
    }
    AlertChrome::apply(box);
    // Blocks here in a nested event loop. Escape or closing the box counts as the reject button,
    // so no page opens.
    box.exec();
    if (download && box.clickedButton() == download)
        m_updater.openDownloadPage(result);
}

} // namespace pellor
