/*
 * Shows the quick-capture panel's content as three stacked pages and keeps them in step with the
 * QuickCaptureViewModel. The constructor builds the pages, then connects the model and the editor;
 * changes of state or of submitting run refresh(), which reads the model afresh instead of
 * tracking what changed. Text travels both ways between the editor and the model's draft, while
 * submitting and cancelling go from the editor to the model. The "Saving…" layer is a child of the
 * editor page but in no layout, so its size is set by hand.
 */
#include "app/QuickCaptureComposer.h"

#include "app/QuickCaptureViewModel.h"
#include "text/EditorView.h"
#include "ui/Animations.h"
#include "ui/ElidedLabel.h"
#include "ui/Palette.h"
#include "ui/Spinner.h"
#include "ui/ToolTipText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace pellor {

namespace {

QLabel* label(const QString& text, qreal pointSize, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // QLabel guesses the format by default and could take text that looks like markup for rich
    // text; plain text shows each character as written.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QColor darkenedOrange()
{
    // The system orange taken a quarter of the way toward black.
    return Palette::blended(QColor(255, 159, 10), 0.26, Qt::black);
}

} // namespace

QuickCaptureComposer::QuickCaptureComposer(QuickCaptureViewModel& model, AppNotifications& notifications,
                                           QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setFixedWidth(panelWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 12, 8, 6);
    outer->setSpacing(16);
    // Made without a parent; addLayout() below hands it to the outer layout, and its pages end up
    // as children of this widget.
    m_pages = new QStackedLayout;
    m_noBoard = makeNoBoardPage();
    m_loading = makeLoadingPage();
    // Also sets m_editor, m_boardName and m_saving, so it must run before the connections and the
    // first refresh(), which use them.
    m_editorPage = makeEditorPage(notifications);
    m_pages->addWidget(m_noBoard);
    m_pages->addWidget(m_loading);
    m_pages->addWidget(m_editorPage);
    outer->addLayout(m_pages);

    connect(&m_model, &QuickCaptureViewModel::stateChanged, this, &QuickCaptureComposer::refresh);
    connect(&m_model, &QuickCaptureViewModel::submittingChanged, this, &QuickCaptureComposer::refresh);
    // With the next connection this forms a circle: draft to editor, editor to draft. It comes to
    // rest only when one side emits nothing for text it already has.
    connect(&m_model, &QuickCaptureViewModel::draftChanged, m_editor, &EditorView::setText);
    connect(m_editor, &EditorView::textChanged, &m_model, &QuickCaptureViewModel::setDraft);
    // The link titles are read from the editor's model at the moment of submission, so they go
    // along with the text they belong to.
    connect(m_editor, &EditorView::submitted, &m_model,
            [this](const QString& text) { m_model.submit(text, m_editor->model().submittedLinkTitles()); });
    connect(m_editor, &EditorView::cancelled, &m_model, &QuickCaptureViewModel::resetDraft);
    // The signals tell only of later changes, so the page for the model's present state is chosen
    // here.
    refresh();
}

QWidget* QuickCaptureComposer::makeNoBoardPage()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(10, 12, 10, 12);
    column->setSpacing(12);
    column->addWidget(label(QStringLiteral("SET A QUICK CAPTURE BOARD"), 12, QFont::DemiBold, darkenedOrange(), page));
    QLabel* hint = label(QStringLiteral("Choose a board in settings and enable \"Quick Capture Board\" to use this menu extra."),
                         13, QFont::Normal, Palette::secondaryLabel(), page);
    // The panel's width is fixed: 360 less 8 + 8 outside and 10 + 10 here leaves 324 pixels for
    // the text. Unwrapped, a sentence this long would ask for more than that.
    hint->setWordWrap(true);
    column->addWidget(hint);
    QLabel* path = label(QStringLiteral("Board -> Settings -> Enable Quick Capture Board."), 13, QFont::DemiBold,
                         Palette::primaryText(), page);
    path->setWordWrap(true);
    column->addWidget(path);
    // A stacked layout is sized for its largest page, so this one can be taller than its text; the
    // stretch takes up the rest and keeps the text at the top.
    column->addStretch();
    return page;
}

QWidget* QuickCaptureComposer::makeLoadingPage()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    auto* spinner = new Spinner(page, 20);
    // Started once, here: refresh() only switches pages and does not start or stop it. The
    // stretches above and below hold the spinner and its text in the middle.
    spinner->start();
    column->addStretch();
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addWidget(label(QStringLiteral("Loading quick capture board…"), 13, QFont::Medium, Palette::secondaryLabel(),
                            page),
                      0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

// Besides returning the page it fills m_boardName, m_editor and m_saving, which refresh() uses
// without checking them for null.
QWidget* QuickCaptureComposer::makeEditorPage(AppNotifications& notifications)
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    // One line, cut in the middle when it has to be, so "TODO" always keeps its place.
    m_boardName = new ElidedLabel(page);
    QFont nameFont = m_boardName->font();
    nameFont.setPointSizeF(12);
    nameFont.setWeight(QFont::DemiBold);
    m_boardName->setFont(nameFont);
    m_boardName->setColor(Palette::primaryText());
    m_boardName->setElideMode(Qt::ElideMiddle);
    header->addWidget(m_boardName, 1);
    header->addSpacing(12);
    header->addWidget(label(QStringLiteral("TODO"), 12, QFont::DemiBold, Palette::primaryText(), page));
    column->addLayout(header);

    EditorView::Options options;
    options.mode = EditorViewModel::Mode::Create;
    options.presentation = EditorView::Presentation::Embedded;
    options.allowsEmptySubmission = false;
    options.maxCharacters = 300;
    options.showsCancelButton = false;
    options.showsEmojiPicker = false;
    options.showsMarkdownHelpButton = true;
    options.allowsColonEmojiPicker = false;
    options.showsContainerBackground = true;
    options.showsContainerBorder = true;
    m_editor = new EditorView(options, notifications, page);
    column->addWidget(m_editor);

    // "Saving…" over the whole page while the item is added.
    m_saving = new QWidget(page);
    auto* saving = new QVBoxLayout(m_saving);
    saving->setSpacing(10);
    saving->addStretch();
    // As on the loading page, the spinner is started once and then shown or hidden together with
    // its layer.
    auto* spinner = new Spinner(m_saving, 18);
    spinner->start();
    saving->addWidget(spinner, 0, Qt::AlignHCenter);
    saving->addWidget(label(QStringLiteral("Saving…"), 13, QFont::Medium, Palette::secondaryLabel(), m_saving), 0,
                      Qt::AlignHCenter);
    saving->addStretch();
    // A plain child widget paints no background of its own. With this on it fills itself with the
    // Window colour set below, at 0.92 opacity, so the editor shows through only faintly.
    m_saving->setAutoFillBackground(true);
    QPalette veil = m_saving->palette();
    veil.setColor(QPalette::Window, Palette::withAlpha(Palette::itemCardBackground(), 0.92));
    m_saving->setPalette(veil);
    // An explicit hide() keeps the layer hidden when the page is shown; otherwise it would appear
    // along with its parent.
    m_saving->hide();
    return page;
}

QWidget* QuickCaptureComposer::currentPage() const
{
    return m_pages->currentWidget();
}

// Can run at any time and any number of times, since it derives everything from the model. The one
// thing it takes from the previous run is whether the editor was disabled.
void QuickCaptureComposer::refresh()
{
    switch (m_model.state()) {
    case QuickCaptureViewModel::State::NoBoard:
        m_pages->setCurrentWidget(m_noBoard);
        break;
    case QuickCaptureViewModel::State::Loading:
        m_pages->setCurrentWidget(m_loading);
        break;
    case QuickCaptureViewModel::State::Editor:
        m_pages->setCurrentWidget(m_editorPage);
        break;
    }
    // With no board the name, tooltip and mention candidates keep their last values.
    if (const std::optional<Board> board = m_model.board()) {
        // The label shows the name in capitals and perhaps cut in the middle; the tooltip gives it
        // whole and as written.
        m_boardName->setToolTip(ToolTipText::plain(board->name));
        m_boardName->setText(board->name.toUpper());
        m_editor->setMentionCandidates(board->users);
    }
    const bool submitting = m_model.isSubmitting();
    m_editor->setFocusOnAppear(m_model.focusesEditorOnAppear());
    // The editor's enabled state serves as the memory of the last run, so it must be read before
    // the next line overwrites it. When submitting goes from true to false this is true and the
    // focus returns; on the first run the editor is still enabled and the focus is left alone.
    const bool wasSaving = !m_editor->isEnabled();
    m_editor->setEnabled(!submitting);
    // A save that did not keep the item leaves its text here for another
    // try: the keys go back into it.
    if (wasSaving && !submitting && isVisible())
        m_editor->setEditorFocused(true);
    // The layer is a child of the editor page, so that page's own rect() covers it exactly. It is
    // set here too, as the page may have changed size without a resize of the whole composer.
    m_saving->setGeometry(m_editorPage->rect());
    if (submitting)
        m_saving->raise();
    // The layer fades in and out as the save starts and ends.
    Animations::fadeVisible(m_saving, submitting, savingMotion());
}

void QuickCaptureComposer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The panel closes at once after a save: no fade is left over for the
    // next time it opens.
    Animations::fadeVisible(m_saving, m_model.isSubmitting(), Motion{});
}

void QuickCaptureComposer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout moves the layer, so without this it would keep its old size while the page beneath
    // it grew or shrank.
    m_saving->setGeometry(m_editorPage->rect());
}

void QuickCaptureComposer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The pen is 1.2 wide and centred on the path, so half of it, 0.6, falls outside. Moved in by
    // that much, the outline of a 360 wide panel runs from 0.6 to 359.4 and its stroke covers 0 to
    // 360 without being cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 4, 4);
    // Filled before the outline is drawn, as the fill would otherwise cover the inner half of the
    // stroke.
    painter.fillPath(shape, Palette::itemCardBackground());
    painter.setPen(QPen(Palette::softShadow(), 1.2));
    painter.drawPath(shape);
}

} // namespace pellor
