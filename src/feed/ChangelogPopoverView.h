#pragma once

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace pellor {

class ChangelogViewModel;

// The changelog popover's content: the running version, then each released
// version newest first with its change lines, or a loading or empty state.
// Made afresh each time the popover opens; it fetches the changelog as it
// first appears.
class ChangelogPopoverView : public QWidget {
    Q_OBJECT

public:
    enum class Body { Loading, List, Empty };

    // `currentVersion` is the running build's version, none when unknown.
    ChangelogPopoverView(std::unique_ptr<ChangelogViewModel> model, std::optional<QString> currentVersion,
                         QWidget* parent = nullptr);
    // The configured changelog and this build's version.
    explicit ChangelogPopoverView(QWidget* parent = nullptr);
    ~ChangelogPopoverView() override;

    ChangelogViewModel& model() const { return *m_model; }
    Body body() const { return m_body; }
    QLabel* versionPill() const { return m_versionPill; }
    QLabel* emptyMessage() const { return m_emptyMessage; }
    // The version texts of the blocks shown that carry the "current build" mark.
    QStringList markedVersions() const { return m_markedVersions; }

    // Opens only web links; any other address in a change line is ignored.
    static bool opensLink(const QUrl& url);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildList();

    std::unique_ptr<ChangelogViewModel> m_model;
    std::optional<QString> m_currentVersion;
    Body m_body = Body::Empty;
    QLabel* m_versionPill = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyMessage = nullptr;
    QStringList m_markedVersions;
    bool m_appeared = false;
};

} // namespace pellor
