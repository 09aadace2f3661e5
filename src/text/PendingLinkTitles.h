#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace pellor {

// The titles still on their way for links of a text the editor has handed
// on. By the time a page answers the editor may be gone (a card's editor
// closes on Save) or hold another text (the composer starts a new item), so
// whoever keeps the submitted text listens here and titles each link where
// that text now lives.
class PendingLinkTitles : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The page for `linkText` answered: `markdown` is the titled link that
    // replaces it, nothing when the page gave no title.
    void answer(const QString& linkText, const std::optional<QString>& markdown);

signals:
    void titled(const QString& linkText, const QString& markdown);
};

using PendingLinkTitlesPtr = std::shared_ptr<PendingLinkTitles>;

} // namespace pellor
