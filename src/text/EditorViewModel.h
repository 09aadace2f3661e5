#pragma once

#include "model/BoardUser.h"
#include "text/EditorTextModel.h"
#include "text/LinkMetadata.h"
#include "text/LinkTitler.h"
#include "text/MentionCompletion.h"
#include "text/PendingLinkTitles.h"
#include "text/TextRange.h"

#include <QHash>
#include <QObject>
#include <QUrl>

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace pellor {

// The item editor's state and rules without a widget: the caller's text and
// the text view's text kept in step through the typing rules, the counter,
// the primary action, mention completion and the titles of pasted links.
class EditorViewModel : public QObject {
    Q_OBJECT

public:
    enum class Mode { Create, Edit, Custom };
    enum class CounterTone { Normal, Warning, Over };

    // The link-title fetch; by default the app's one link-metadata service.
    using MetadataFetch = std::function<QCoro::Task<std::optional<LinkMetadata>>(QUrl)>;

    explicit EditorViewModel(QObject* parent = nullptr);
    ~EditorViewModel() override;

    void setMode(Mode mode, const QString& customTitle = {}, const QString& customPlaceholder = {});
    Mode mode() const { return m_mode; }
    void setCustomPlaceholder(const std::optional<QString>& placeholder) { m_customPlaceholder = placeholder; }
    void setAllowsEmptySubmission(bool allows);
    void setMaxCharacters(int maxCharacters);
    int maxCharacters() const { return m_maxCharacters; }
    void setMentionCandidates(const QList<BoardUser>& candidates);
    void setPrimaryActionInFlight(bool inFlight);
    bool isPrimaryActionInFlight() const { return m_inFlight; }
    void setMetadataFetch(MetadataFetch fetch) { m_fetch = std::move(fetch); }

    // ---- Texts ----
    const QString& text() const { return m_text.boundText(); }
    const QString& editorText() const { return m_text.editorText(); }
    TextRange selection() const { return m_text.selection(); }

    // The caller's text changed (the two-way binding's write side).
    void setText(const QString& text);
    // The user edited the text view.
    void editorEdited(const QString& editorText, const TextRange& selection);
    // The text view's undo or redo: its text is taken as it stands.
    void editorRestored(const QString& editorText, const TextRange& selection);
    void setSelection(const TextRange& selection);

    // The editor came on screen / went away.
    void appear();
    void disappear();

    // ---- Presentation ----
    QString primaryTitle() const;
    QString primaryToolTip() const;
    QString placeholder() const;
    bool isPlaceholderVisible() const;
    int characterCount() const;
    int remainingCharacters() const;
    CounterTone counterTone() const;
    bool isSubmitDisabled() const;
    bool canSubmit() const { return !isSubmitDisabled() && !m_inFlight; }

    // ---- Actions ----
    // False when the submit was refused (blank, over the limit, in flight).
    bool submit();
    void cancel();
    // While `submitted` is emitted: the titles still being fetched for links
    // of the submitted text, for the receiver to title them where it keeps
    // that text; none when no link waits for its page.
    const PendingLinkTitlesPtr& submittedLinkTitles() const { return m_submittedTitles; }
    // The save request every editor on screen receives.
    void requestSave();
    // Return in the text view; true when it completed a mention.
    bool handleReturnKey();
    void insertMention(const BoardUser& user);
    void setHoveredMention(const std::optional<QUuid>& userId);

    // ---- Mentions ----
    bool isShowingSuggestions() const { return m_mentions.isShowingSuggestions(); }
    QList<BoardUser> suggestions() const { return m_mentions.filteredCandidates(); }
    std::optional<QUuid> highlightedMentionId() const { return m_mentions.highlightedUserId(); }
    const MentionCompletion& mentions() const { return m_mentions; }
    const LinkTitler& links() const { return m_links; }

    // User-perceived characters: a family emoji counts one.
    static int graphemeCount(const QString& text);

signals:
    // The caller's text was rewritten here (normalised, mention, link title, trimmed).
    void textChanged(const QString& text);
    // The text view must show new text or a new selection.
    void editorTextChanged(const QString& editorText, const pellor::TextRange& selection);
    void stateChanged();
    void suggestionsChanged();
    void focusRequested(bool focused);
    void submitted(const QString& text);
    void cancelled();

private:
    void settle(bool boundChanged, const std::optional<LinkTitler::Typing>& typing);
    void settleEdit(const QString& boundBefore, bool boundChanged);
    void scanLinks(const std::optional<LinkTitler::Typing>& typing);
    // Where the caret stands in the bound text, for links still being typed.
    LinkTitler::Typing typingAtCaret() const;
    QCoro::Task<> fetchTitle(LinkTitler::PendingFetch fetch);
    // Hands the fetches still running for links of `text` on to a new listener.
    PendingLinkTitlesPtr handOnTitles(const QString& text);
    void refreshMentions();

    Mode m_mode = Mode::Create;
    QString m_customTitle;
    QString m_customModePlaceholder;
    std::optional<QString> m_customPlaceholder;
    bool m_allowsEmpty = false;
    int m_maxCharacters = 300;
    bool m_inFlight = false;

    EditorTextModel m_text;
    MentionCompletion m_mentions;
    LinkTitler m_links;
    MetadataFetch m_fetch;
    mutable QString m_countedText; // the text m_characterCount counts
    mutable int m_characterCount = 0;
    // The last scan passed over a link the caret still touches.
    bool m_linkWaitsForCaret = false;
    // Per link text being fetched: the submitted texts waiting for its title.
    // Shared with the fetch, which may outlive the editor.
    using TitleListeners = QList<PendingLinkTitlesPtr>;
    QHash<QString, std::shared_ptr<TitleListeners>> m_titleListeners;
    PendingLinkTitlesPtr m_submittedTitles;
    // Outstanding fetches hold this to learn whether the editor is still here.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pellor
