#include "text/EditorViewModel.h"

#include "text/LinkMetadataService.h"
#include "text/TypographicReplacements.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

namespace pellor {

namespace {

EditorViewModel::MetadataFetch sharedServiceFetch()
{
    return [](QUrl url) { return LinkMetadataService::shared().metadata(std::move(url)); };
}

} // namespace

EditorViewModel::EditorViewModel(QObject* parent)
    : QObject(parent)
    , m_fetch(sharedServiceFetch())
{
}

EditorViewModel::~EditorViewModel()
{
    // Fetches still running find the editor gone and leave everything alone.
    *m_alive = false;
}

void EditorViewModel::setMode(Mode mode, const QString& customTitle, const QString& customPlaceholder)
{
    m_mode = mode;
    m_customTitle = customTitle;
    m_customModePlaceholder = customPlaceholder;
    emit stateChanged();
}

void EditorViewModel::setAllowsEmptySubmission(bool allows)
{
    m_allowsEmpty = allows;
    emit stateChanged();
}

void EditorViewModel::setMaxCharacters(int maxCharacters)
{
    m_maxCharacters = maxCharacters;
    emit stateChanged();
}

void EditorViewModel::setMentionCandidates(const QList<BoardUser>& candidates)
{
    if (candidates == m_mentions.candidates())
        return;
    m_mentions.setCandidates(candidates);
    refreshMentions();
}

void EditorViewModel::setPrimaryActionInFlight(bool inFlight)
{
    if (m_inFlight == inFlight)
        return;
    m_inFlight = inFlight;
    emit stateChanged();
}

// ---- Texts --------------------------------------------------------------------------

void EditorViewModel::setText(const QString& text)
{
    if (text == m_text.boundText())
        return;
    const QString shownBefore = m_text.editorText();
    const bool rewritten = m_text.setBoundText(text);
    if (m_text.editorText() != shownBefore)
        emit editorTextChanged(m_text.editorText(), m_text.selection());
    if (rewritten)
        emit textChanged(m_text.boundText());
    settle(true, std::nullopt); // the caller's text: its links are complete
}

void EditorViewModel::editorEdited(const QString& editorText, const TextRange& selection)
{
    const QString boundBefore = m_text.boundText();
    const bool boundChanged = m_text.setEditorText(editorText, selection);
    if (m_text.editorText() != editorText)
        emit editorTextChanged(m_text.editorText(), m_text.selection());
    if (boundChanged)
        emit textChanged(m_text.boundText());
    settleEdit(boundBefore, boundChanged);
}

void EditorViewModel::editorRestored(const QString& editorText, const TextRange& selection)
{
    const QString boundBefore = m_text.boundText();
    const bool boundChanged = m_text.restoreEditorText(editorText, selection);
    // A link that undo brought back bare stays bare: titling it again would
    // be a new edit, and the next undo would only take that one back.
    m_links.keepBareLinks(m_text.boundText());
    if (boundChanged)
        emit textChanged(m_text.boundText());
    settleEdit(boundBefore, boundChanged);
}

void EditorViewModel::setSelection(const TextRange& selection)
{
    if (selection == m_text.selection())
        return;
    m_text.setSelection(selection);
    // The caret left a link that waited for it: the link is complete.
    if (m_linkWaitsForCaret)
        scanLinks(typingAtCaret());
    refreshMentions();
}

void EditorViewModel::settleEdit(const QString& boundBefore, bool boundChanged)
{
    // What the edit put in, in the bound text: a link that lies wholly inside
    // it was pasted or dropped, not typed, and is complete at once.
    LinkTitler::Typing typing = typingAtCaret();
    const TextRange inserted = EditorTextModel::insertedRange(boundBefore, m_text.boundText());
    typing.insertedStart = inserted.location;
    typing.insertedEnd = inserted.end();
    settle(boundChanged, typing);
}

LinkTitler::Typing EditorViewModel::typingAtCaret() const
{
    LinkTitler::Typing typing;
    const TextRange selection = m_text.selection();
    if (selection.isNone())
        return typing;
    const bool guarded = m_text.editorText().startsWith(TypographicReplacements::guard);
    typing.caret = std::max<qsizetype>(selection.end() - (guarded ? 1 : 0), 0);
    return typing;
}

void EditorViewModel::settle(bool boundChanged, const std::optional<LinkTitler::Typing>& typing)
{
    if (boundChanged)
        scanLinks(typing);
    refreshMentions();
    emit stateChanged();
}

void EditorViewModel::appear()
{
    // The caller's text goes through the typing rules once, before any typing.
    const QString text = m_text.boundText();
    m_text = EditorTextModel();
    const bool rewritten = m_text.setBoundText(text);
    if (rewritten)
        emit textChanged(m_text.boundText());
    emit editorTextChanged(m_text.editorText(), m_text.selection());
    emit stateChanged();
}

void EditorViewModel::disappear()
{
    const QString bound = m_text.boundText();
    m_text = EditorTextModel();
    // The caller still owns its text; only what the view showed goes.
    m_text.setBoundText(bound);
    m_text.setSelection(TextRange{});
    m_links.clear();
    m_linkWaitsForCaret = false;
    const std::optional<QUuid> hovered = m_mentions.hoveredUserId();
    const QList<BoardUser> candidates = m_mentions.candidates();
    m_mentions = MentionCompletion();
    m_mentions.setCandidates(candidates);
    m_mentions.setHoveredUserId(hovered);
    emit suggestionsChanged();
    emit stateChanged();
}

// ---- Links --------------------------------------------------------------------------

void EditorViewModel::scanLinks(const std::optional<LinkTitler::Typing>& typing)
{
    const QString bound = m_text.boundText();
    LinkTitler::ScanResult result = m_links.scanLinks(bound, typing);
    // A link the caret still touches may be half typed, however long the
    // user rests there: it waits until the caret leaves it or the text is submitted.
    m_linkWaitsForCaret = result.waitsForTyping;
    for (const LinkTitler::PendingFetch& fetch : std::as_const(result.fetches))
        fetchTitle(fetch);
    if (result.text == bound)
        return;
    // Deep links are titled at once; the new text settles (and is scanned) again.
    const QString shownBefore = m_text.editorText();
    m_text.setBoundText(result.text);
    if (m_text.editorText() != shownBefore)
        emit editorTextChanged(m_text.editorText(), m_text.selection());
    emit textChanged(m_text.boundText());
    settle(true, typing ? std::optional(typingAtCaret()) : std::nullopt);
}

QCoro::Task<> EditorViewModel::fetchTitle(LinkTitler::PendingFetch fetch)
{
    const std::shared_ptr<bool> alive = m_alive;
    const MetadataFetch metadata = m_fetch;
    const auto listeners = std::make_shared<TitleListeners>();
    m_titleListeners.insert(fetch.linkText, listeners);
    std::optional<LinkMetadata> answer;
    if (metadata)
        answer = co_await metadata(fetch.url);
    // Texts submitted while the page was away get its title where they went,
    // written as the editor would write it.
    if (!listeners->isEmpty()) {
        std::optional<QString> markdown = answer ? LinkTitler::markdownLink(*answer) : std::nullopt;
        if (markdown)
            markdown = TypographicReplacements::normalize(*markdown);
        for (const PendingLinkTitlesPtr& titles : std::as_const(*listeners))
            titles->answer(fetch.linkText, markdown);
    }
    if (!*alive)
        co_return;
    if (m_titleListeners.value(fetch.linkText) == listeners)
        m_titleListeners.remove(fetch.linkText);
    // The text may have changed meanwhile: only a link that still stands bare is converted.
    const QString bound = m_text.boundText();
    const QString converted = m_links.applyFetchedMetadata(answer, fetch.linkText, bound);
    if (converted == bound)
        co_return;
    const QString shownBefore = m_text.editorText();
    m_text.setBoundText(converted);
    if (m_text.editorText() != shownBefore)
        emit editorTextChanged(m_text.editorText(), m_text.selection());
    emit textChanged(m_text.boundText());
    settle(true, typingAtCaret()); // a link the user is typing meanwhile still waits
}

// ---- Presentation --------------------------------------------------------------------

QString EditorViewModel::primaryTitle() const
{
    switch (m_mode) {
    case Mode::Create:
        return QStringLiteral("Add");
    case Mode::Edit:
        return QStringLiteral("Save");
    case Mode::Custom:
        break;
    }
    return m_customTitle;
}

QString EditorViewModel::primaryToolTip() const
{
    return primaryTitle() + QStringLiteral(" (Ctrl+Return)");
}

QString EditorViewModel::placeholder() const
{
    if (m_customPlaceholder)
        return *m_customPlaceholder;
    switch (m_mode) {
    case Mode::Create:
        return QStringLiteral("Write a new item…");
    case Mode::Edit:
        return QStringLiteral("Update the item…");
    case Mode::Custom:
        break;
    }
    return m_customModePlaceholder;
}

bool EditorViewModel::isPlaceholderVisible() const
{
    return m_text.boundText().trimmed().isEmpty();
}

int EditorViewModel::graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    static thread_local std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (!iterator)
        return int(text.size());
    const icu::UnicodeString unicode(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    iterator->setText(unicode);
    int count = 0;
    for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next())
        ++count;
    // The iterator keeps no pointer into `unicode` past this call.
    iterator->setText(icu::UnicodeString());
    return count;
}

int EditorViewModel::characterCount() const
{
    // The counter, the button and the limit all ask after each edit; the
    // text is counted once.
    if (m_countedText.isNull() || m_countedText != m_text.boundText()) {
        m_countedText = m_text.boundText();
        m_characterCount = graphemeCount(m_countedText);
    }
    return m_characterCount;
}

int EditorViewModel::remainingCharacters() const
{
    return m_maxCharacters - characterCount();
}

EditorViewModel::CounterTone EditorViewModel::counterTone() const
{
    const int count = characterCount();
    if (m_maxCharacters - count < 0)
        return CounterTone::Over;
    if (double(count) / double(std::max(m_maxCharacters, 1)) >= 0.85)
        return CounterTone::Warning;
    return CounterTone::Normal;
}

bool EditorViewModel::isSubmitDisabled() const
{
    if (!m_allowsEmpty && m_text.boundText().trimmed().isEmpty())
        return true;
    return characterCount() > m_maxCharacters;
}

// ---- Actions --------------------------------------------------------------------------

bool EditorViewModel::submit()
{
    if (isSubmitDisabled() || m_inFlight)
        return false;
    emit focusRequested(false);
    // The text is finished: a link typed last is complete now.
    if (m_linkWaitsForCaret)
        scanLinks(std::nullopt);
    const QString trimmed = m_text.boundText().trimmed();
    if (trimmed != m_text.boundText()) {
        const QString shownBefore = m_text.editorText();
        m_text.setBoundText(trimmed);
        if (m_text.editorText() != shownBefore)
            emit editorTextChanged(m_text.editorText(), m_text.selection());
        emit textChanged(m_text.boundText());
        emit stateChanged();
    }
    // A page that answers after this still titles the link, in whatever
    // became of the submitted text.
    m_submittedTitles = handOnTitles(trimmed);
    emit submitted(trimmed);
    m_submittedTitles.reset();
    return true;
}

PendingLinkTitlesPtr EditorViewModel::handOnTitles(const QString& text)
{
    const QStringList awaited = m_links.awaitedIn(text);
    if (awaited.isEmpty())
        return nullptr;
    auto titles = std::make_shared<PendingLinkTitles>();
    for (const QString& link : awaited) {
        if (const std::shared_ptr<TitleListeners> listeners = m_titleListeners.value(link))
            listeners->append(titles);
    }
    return titles;
}

void EditorViewModel::cancel()
{
    emit focusRequested(false);
    emit cancelled();
}

void EditorViewModel::requestSave()
{
    if (!isSubmitDisabled())
        submit();
}

bool EditorViewModel::handleReturnKey()
{
    const std::optional<MentionCompletion::Insertion> insertion = m_mentions.handleReturnKey(m_text.boundText());
    if (!insertion)
        return false;
    m_text.setBoundText(insertion->boundText);
    m_text.setSelection(insertion->selection);
    emit editorTextChanged(m_text.editorText(), m_text.selection());
    emit textChanged(m_text.boundText());
    settle(true, typingAtCaret());
    return true;
}

void EditorViewModel::insertMention(const BoardUser& user)
{
    const std::optional<MentionCompletion::Insertion> insertion = m_mentions.insertMention(user, m_text.boundText());
    if (!insertion)
        return;
    m_text.setBoundText(insertion->boundText);
    m_text.setSelection(insertion->selection);
    emit editorTextChanged(m_text.editorText(), m_text.selection());
    emit textChanged(m_text.boundText());
    emit focusRequested(true);
    settle(true, typingAtCaret());
}

void EditorViewModel::setHoveredMention(const std::optional<QUuid>& userId)
{
    if (m_mentions.hoveredUserId() == userId)
        return;
    m_mentions.setHoveredUserId(userId);
    emit suggestionsChanged();
}

void EditorViewModel::refreshMentions()
{
    m_mentions.refresh(m_text.boundText(), m_text.editorText(), m_text.selection());
    emit suggestionsChanged();
}

} // namespace pellor
