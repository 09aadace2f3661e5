#pragma once

#include "text/LinkMetadata.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace pellor {

// Turns bare links in the editor's text into titled markdown links. Deep links
// ("pellor:", "obsidian:") are titled at once from the link itself; web links
// need the page's metadata, which the editor fetches for each link this class
// hands out and gives back through applyFetchedMetadata.
class LinkTitler {
public:
    struct PendingFetch {
        QString linkText; // the link as written
        QUrl url;         // the full address, scheme included
    };

    // Where the user is typing, in the scanned text: a link the caret touches
    // may still be half typed, unless the edit brought it in whole (a paste).
    struct Typing {
        qsizetype caret = -1;
        qsizetype insertedStart = 0; // what the last edit put in, [start, end)
        qsizetype insertedEnd = 0;
    };

    struct ScanResult {
        QString text; // the text with deep links converted
        QList<PendingFetch> fetches;
        // A link was passed over as still being typed: scan again once typing pauses.
        bool waitsForTyping = false;
    };

    // Run with the normalised bound text each time it settles. Without
    // `typing`, every link counts as complete.
    ScanResult scanLinks(const QString& text, const std::optional<Typing>& typing = std::nullopt);

    // The bound text after a fetch for `linkText` finished, converted when the
    // link is still bare and the metadata gives a title.
    QString applyFetchedMetadata(const std::optional<LinkMetadata>& metadata, const QString& linkText,
                                 const QString& boundText);

    // The user went back through the edit history to `text`: its bare links
    // stay as they are written there. None is fetched again, and an answer
    // still on its way titles none of them.
    void keepBareLinks(const QString& text);

    // The links of `text` whose titles are still being fetched and would
    // title them there: bare, and not kept bare by the edit history.
    QStringList awaitedIn(const QString& text) const;

    // The editor went away: forget every link.
    void clear();

    const QSet<QString>& observedLinks() const { return m_observed; }
    const QSet<QString>& inFlightLinks() const { return m_inFlight; }

    // Bare: not a markdown link's target nor inside a markdown link, and the
    // whole link there, not the start or the end of a longer one.
    static bool containsBareLink(const QString& link, const QString& text);
    static QString replacingFirstBareOccurrence(const QString& target, const QString& replacement, const QString& text);
    // `text` with the first bare `linkText` turned into `markdown`; nothing
    // when the link no longer stands bare there (edited, removed, titled, or
    // now only the start of a longer address).
    static std::optional<QString> withTitle(const QString& text, const QString& linkText, const QString& markdown);
    static std::optional<QString> markdownLink(const LinkMetadata& metadata);
    // `text` as markdown that reads as exactly that text: every character
    // that would start markup is escaped.
    static QString escapedMarkdownText(const QString& text);
    static std::optional<QString> deepLinkTitle(const QUrl& url);
    static std::optional<QString> obsidianNoteTitle(const QUrl& url);

    // "[title](address)" for a deep link titled from the link itself.
    static std::optional<QString> deepLinkMarkdown(const QUrl& url);
    // The address as a markdown link's destination that reads back as
    // exactly that address.
    static QString linkDestination(const QUrl& url);

private:

    QSet<QString> m_observed;
    QSet<QString> m_inFlight;
    QSet<QString> m_keptBare;
};

} // namespace pellor
