/*
 * Lays out the board description panel as two pages stacked in one grid cell, a scrolling reading
 * page and an editor. Clicks and the editor's signals go straight to the view model, which updates
 * its state and emits changed; showState then reads that state back and adjusts the widgets. It
 * compares the model with m_showsEditor and m_showsEditButton, so fades and focus moves happen
 * only when one of them flips. The edit button lies outside the layouts and is placed by hand on
 * each resize and state change.
 */
#include "workspace/BoardInfoView.h"

#include "boards/BoardViewModel.h"
#include "text/EditorView.h"
#include "text/MarkdownRenderer.h"
#include "ui/AnimatedLevel.h"
#include "ui/Animations.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/Spinner.h"
#include "workspace/BoardInfoViewModel.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QGridLayout>
#include <QVBoxLayout>

namespace pellor {

namespace {

// Grey bars that stand in for the description while it loads.
class LoadingPlaceholder : public QWidget {
public:
    explicit LoadingPlaceholder(QWidget* parent)
        : QWidget(parent)
        , m_spinner(new Spinner(this, 14))
    {
        m_spinner->setColor(Palette::secondaryLabel());
        m_spinner->move(12, 12);
        m_spinner->start();
        // Adds up what paintEvent lays out: top padding, spinner, a gap above each of the four
        // bars, the bars and the bottom padding, 138 in all. A change to the bars there needs the
        // same change here.
        setFixedHeight(12 + 14 + 4 * 12 + 16 + 3 * 12 + 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withAlpha(Palette::windowBackground(), 0.6));
        painter.drawRoundedRect(rect(), 12, 12);
        // The first bar starts at 38, below the spinner; the others start at 66, 90 and 114, and
        // the last ends at 126, leaving 12 of padding.
        int top = 12 + 14 + 12;
        for (int bar = 0; bar < 4; ++bar) {
            const int height = bar == 0 ? 16 : 12;
            // Each bar is shorter and fainter than the one above: widths of 1.0, 0.85, 0.7 and
            // 0.55, alphas of 0.2, 0.15, 0.1 and 0.05.
            const qreal widthFraction = 1.0 - bar * 0.15;
            painter.setBrush(Palette::withAlpha(Palette::secondaryLabel(), 0.2 * (4 - bar) * 0.25));
            painter.drawRoundedRect(QRectF(12, top, (width() - 24) * widthFraction, height), 6, 6);
            top += height + 12;
        }
    }

private:
    Spinner* m_spinner;
};

} // namespace

BoardInfoEditButton::BoardInfoEditButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_hover(AnimatedLevel::repainting(this, Motion::easeOut(0.12)))
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Edit board info"));
    setAccessibleName(tr("Edit board info"));
    setFixedSize(sizeHint());
}

// Takes clicks up to 17 from the widget's centre, compared as squares (289), so the corners of the
// 50 by 50 widget don't count.
bool BoardInfoEditButton::hitButton(const QPoint& pos) const
{
    const QPointF offset = QPointF(pos) - QRectF(rect()).center();
    return offset.x() * offset.x() + offset.y() * offset.y() <= diameter * diameter / 4.0;
}

void BoardInfoEditButton::enterEvent(QEnterEvent* event)
{
    m_hover->setOn(true);
    QAbstractButton::enterEvent(event);
}

void BoardInfoEditButton::leaveEvent(QEvent* event)
{
    m_hover->setOn(false);
    QAbstractButton::leaveEvent(event);
}

void BoardInfoEditButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hovered it grows to 1.05 and lightens to 0.9, easing out.
    const qreal size = m_hover->blend(diameter, diameter * 1.05);
    // Raised by 3 to leave room for the shadow, which is drawn 4 lower with a radius 1 larger: at
    // full hover it ends near 44.9 of the widget's 50.
    const QPointF centre = QRectF(rect()).center() - QPointF(0, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, qRound(255 * 0.25)));
    painter.drawEllipse(centre + QPointF(0, 4), size / 2 + 1, size / 2 + 1);
    painter.setBrush(Palette::withAlpha(Palette::accentColor(), m_hover->blend(1.0, 0.9)));
    painter.drawEllipse(centre, size / 2, size / 2);
    const QPixmap pencil = Icons::pixmap(QStringLiteral("pencil"), QSize(15, 15), Qt::white, devicePixelRatioF());
    painter.drawPixmap(QPointF(centre.x() - 7.5, centre.y() - 7.5), pencil);
}

BoardInfoView::BoardInfoView(BoardInfoViewModel& model, AppNotifications* notifications, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_pages(new QWidget(this))
    , m_scroll(new QScrollArea)
    , m_loading(new LoadingPlaceholder(this))
    , m_empty(new QWidget(this))
    , m_emptyTitle(new QLabel(tr("Add a board description so everyone stays aligned."), m_empty))
    , m_emptyHint(new QLabel(tr("Select Edit to write it."), m_empty))
    , m_renderer(new MarkdownRenderer(this))
    , m_editButton(new BoardInfoEditButton(this))
{
    EditorView::Options options;
    options.mode = EditorViewModel::Mode::Edit;
    options.presentation = EditorView::Presentation::Embedded;
    options.customPlaceholder = tr(placeholder);
    // Lets the owner clear the description by submitting nothing; BoardInfoViewModel::save keeps
    // that as empty text.
    options.allowsEmptySubmission = true;
    options.maxCharacters = 500;
    options.editorHeight = 162;
    options.contentInsets = QMargins(0, 8, 0, 8);
    options.expandsVertically = true;
    options.showsCancelButton = true;
    options.showsEmojiPicker = true;
    options.showsMarkdownHelpButton = true;
    options.allowsColonEmojiPicker = true;
    // The notifications pointer may be null, so only the first branch dereferences it. The editor
    // has no parent until it is added to the grid below.
    m_editor = notifications ? new EditorView(options, *notifications) : new EditorView(options);

    for (QLabel* label : {m_emptyTitle, m_emptyHint}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, Palette::secondaryLabel());
        label->setPalette(colours);
    }
    QFont titleFont = m_emptyTitle->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::Medium);
    m_emptyTitle->setFont(titleFont);
    QFont hintFont = m_emptyHint->font();
    hintFont.setPixelSize(11);
    m_emptyHint->setFont(hintFont);
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->setSpacing(4);
    emptyLayout->addWidget(m_emptyTitle);
    emptyLayout->addWidget(m_emptyHint);

    auto* reading = new QWidget;
    auto* readingLayout = new QVBoxLayout(reading);
    readingLayout->setContentsMargins(0, 4, 0, 4);
    readingLayout->setSpacing(4);
    readingLayout->addWidget(m_loading);
    readingLayout->addWidget(m_empty);
    readingLayout->addWidget(m_renderer);
    readingLayout->addStretch(1);
    m_scroll->setWidget(reading);
    // The page follows the viewport's width, so the labels wrap to it, and the stretch keeps short
    // content at the top.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns the page's background filling on.
    reading->setAutoFillBackground(false);

    // Both pages share one place, so one can fade out while the other fades in.
    auto* pages = new QGridLayout(m_pages);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addWidget(m_scroll, 0, 0);
    pages->addWidget(m_editor, 0, 0);
    // Matches m_showsEditor, which starts false, so showState treats a model already in editing as
    // a change.
    m_editor->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_pages);

    connect(m_editButton, &QAbstractButton::clicked, &m_model, &BoardInfoViewModel::beginEditing);
    connect(m_editor, &EditorView::submitted, &m_model, &BoardInfoViewModel::save);
    connect(m_editor, &EditorView::cancelled, &m_model, &BoardInfoViewModel::cancelEditing);
    connect(&m_model, &BoardInfoViewModel::changed, this, &BoardInfoView::showState);
    // Needs all of the above in place. For a user who isn't the owner this first call also hides
    // the button, whose flag starts true.
    showState();
}

// Runs on every changed signal, even if only the text or the loading flag moved, so repeated calls
// in the same state must do no harm.
void BoardInfoView::showState()
{
    const bool editing = m_model.isEditing();
    const bool empty = m_model.isDescriptionEmpty();
    bool editorHadFocus = false;
    // Kept from before the update below, so the button's fade can tell whether this call switched
    // pages.
    const bool wasEditing = m_showsEditor;
    if (editing != m_showsEditor) {
        m_showsEditor = editing;
        // Read before the fade, because hiding the editor can take the focus away from it.
        editorHadFocus = m_editor->isAncestorOf(QApplication::focusWidget());
        if (editing) {
            m_editor->setMentionCandidates(m_model.members());
            // Filled only on entering edit mode: a load that ends while the owner types also emits
            // changed, and copying the text each time would wipe the typing.
            m_editor->setText(m_model.text());
        }
        Animations::fadeVisible(m_editor, editing, switchMotion());
        Animations::fadeVisible(m_scroll, !editing, switchMotion());
        if (editing)
            m_editor->setEditorFocused(true);
    }
    // Just one of placeholder, empty notice and description is chosen. A description already known
    // stays readable during a load, and one made of blanks counts as empty.
    m_loading->setVisible(m_model.isLoading() && empty);
    m_empty->setVisible(!m_model.isLoading() && empty);
    m_emptyHint->setVisible(m_model.isOwner());
    m_renderer->setVisible(!empty);
    if (!empty) {
        m_renderer->setMentionCandidates(m_model.members());
        m_renderer->setText(m_model.text());
    }
    // The pencil goes and comes back with the editor's cross-fade, not on top of it.
    const bool showsEditButton = m_model.isOwner() && !editing;
    if (showsEditButton != m_showsEditButton) {
        m_showsEditButton = showsEditButton;
        // Shares the cross-fade's motion when the pages switch, and takes a default Motion when
        // only the ownership changed.
        Animations::fadeVisible(m_editButton, showsEditButton, editing != wasEditing ? switchMotion() : Motion{});
    }
    m_editButton->raise();
    placeEditButton();
    // Keys no longer go to the editor fading out: they go to the button
    // that opens it again.
    if (editorHadFocus) {
        // The button may not be visible here, for example when ownership was lost during editing;
        // the panel itself then takes the keys.
        if (m_editButton->isVisible())
            m_editButton->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
}

void BoardInfoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeEditButton();
}

void BoardInfoView::placeEditButton()
{
    // The 8 the widget keeps round its circle cancels the panel's side margin, and its lowest 4
    // hang over the bottom edge: at 480 by 306 it lands at (430, 260), with the shadow still
    // inside the panel.
    m_editButton->move(width() - m_editButton->width() - 8 + 8, height() - m_editButton->height() - 4 + 8);
}

} // namespace pellor
