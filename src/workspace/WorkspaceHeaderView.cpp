#include "workspace/WorkspaceHeaderView.h"

#include "boards/BoardViewModel.h"
#include "ui/AnimatedLevel.h"
#include "ui/Animations.h"
#include "ui/HoverHighlightModifier.h"
#include "ui/HoverHighlightStyle.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/Popover.h"
#include "ui/Spinner.h"
#include "ui/WindowDragArea.h"
#include "workspace/AssigneeFilterButton.h"
#include "workspace/BoardInfoView.h"
#include "workspace/BoardInfoViewModel.h"
#include "workspace/SearchField.h"
#include "workspace/WorkspaceViewModel.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>

namespace pellor {

namespace {

// The header's hover fill, faded in by `level`.
void paintHoverFill(QPainter& painter, const QRectF& bounds, qreal level)
{
    if (level <= 0)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withAlpha(Palette::systemGray(), 0.3 * level));
    painter.drawRoundedRect(bounds, 8, 8);
}

AnimatedLevel* hoverLevel(QWidget* button)
{
    return AnimatedLevel::repainting(button, Motion::hoverHighlight());
}

// Shows `control` only from `from` points on; all of it from 0 or less.
void showOnlyFrom(QWidget* control, int from)
{
    if (from <= 0) {
        if (!control->mask().isEmpty())
            control->clearMask();
        return;
    }
    // An empty region would clear the mask: one off the control hides all of it.
    const QRegion shown = from < control->width() ? QRegion(from, 0, control->width() - from, control->height())
                                                  : QRegion(-1, -1, 1, 1);
    if (control->mask() != shown)
        control->setMask(shown);
}

constexpr int searchButtonWidth = 32;
constexpr int pillWidth = 182 + 16 + 8;
constexpr int pillHeight = 44;

// The open search bar: a rounded pill with a soft shadow. While it opens
// only its trailing part shows; the pill is drawn round that part, and the
// slot it sits in shows nothing beyond it.
class SearchPill : public QWidget {
public:
    using QWidget::QWidget;

    // How far the pill's shape stands inside the widget at its leading edge (room for the shadow).
    static constexpr int inset = 4;
    // The pill's magnifying glass, from the widget's leading edge.
    static constexpr int glassLeft = inset + 10;
    static constexpr int glassSize = 14;

    void setHiddenLeading(int hidden)
    {
        if (m_hiddenLeading == hidden)
            return;
        m_hiddenLeading = hidden;
        update();
    }

    // Where the glass stands, its centre from the widget's leading edge.
    void setGlassCentre(int centre)
    {
        if (m_glassCentre == centre)
            return;
        m_glassCentre = centre;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF pill = QRectF(rect()).adjusted(inset + m_hiddenLeading, 2, -inset, -6);
        for (int ring = 0; ring < 4; ++ring) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 10 - ring * 2));
            painter.drawRoundedRect(pill.adjusted(-ring, -ring + 3, ring, ring + 3), 12 + ring, 12 + ring);
        }
        painter.setBrush(Palette::windowBackground());
        painter.setPen(QPen(Palette::withAlpha(Palette::primaryText(), 0.1), 1));
        painter.drawRoundedRect(pill, 12, 12);
        const QPixmap glass = Icons::pixmap(QStringLiteral("search"), QSize(glassSize, glassSize),
                                            Palette::secondaryLabel(), devicePixelRatioF());
        painter.drawPixmap(QPointF(m_glassCentre - glassSize / 2.0, pill.center().y() - glassSize / 2.0), glass);
    }

private:
    int m_hiddenLeading = 0;
    int m_glassCentre = glassLeft + glassSize / 2;
};

// The search control's place in the row: as wide as the button or the
// pill, or in between while one turns into the other. Only its preferred
// width moves on the way, so the window's size limits stay put.
class SearchSlot : public QWidget {
public:
    SearchSlot(QWidget* parent, std::function<void()> placeChildren)
        : QWidget(parent)
        , m_placeChildren(std::move(placeChildren))
    {
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

    void setWidths(int shown, int least)
    {
        if (m_shown == shown && m_least == least)
            return;
        m_shown = shown;
        m_least = least;
        updateGeometry();
    }
    QSize sizeHint() const override { return {m_shown, pillHeight}; }
    QSize minimumSizeHint() const override { return {m_least, pillHeight}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_placeChildren();
    }

private:
    std::function<void()> m_placeChildren;
    int m_shown = searchButtonWidth;
    int m_least = searchButtonWidth;
};

// The one-point rule between search and refresh.
class VerticalSeparator : public QWidget {
public:
    explicit VerticalSeparator(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(9, 24);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(4, 0, 1, 24), Palette::withAlpha(Palette::secondaryLabel(), 0.5));
    }
};

} // namespace

// ---- HeaderTextButton ------------------------------------------------------------------

HeaderTextButton::HeaderTextButton(const QString& text, bool isBoardName, QWidget* parent)
    : QAbstractButton(parent)
    , m_isBoardName(isBoardName)
    , m_chevron(AnimatedLevel::repainting(this, Motion::easeInOut(0.16)))
    , m_hover(hoverLevel(this))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QFont HeaderTextButton::labelFont() const
{
    QFont label = font();
    if (m_isBoardName) {
        label.setPixelSize(17);
        label.setWeight(QFont::DemiBold);
    } else {
        label.setPixelSize(13);
        label.setWeight(QFont::Medium);
    }
    return label;
}

QSize HeaderTextButton::sizeHint() const
{
    const int textWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
    // Two spare pixels: eliding measures the name a little wider than advancing does.
    return m_isBoardName ? QSize(std::min(textWidth, 420) + 6 + 10 + 16 + 2, 32) : QSize(textWidth + 8 + 8, 32);
}

void HeaderTextButton::setChevronTurned(bool turned)
{
    m_chevron->setOn(turned);
}

void HeaderTextButton::enterEvent(QEnterEvent* event)
{
    m_hover->setOn(true);
    QAbstractButton::enterEvent(event);
}

void HeaderTextButton::leaveEvent(QEvent* event)
{
    m_hover->setOn(false);
    QAbstractButton::leaveEvent(event);
}

void HeaderTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHoverFill(painter, rect(), m_hover->level());
    const QFont label = labelFont();
    painter.setFont(label);
    painter.setPen(Palette::primaryText());
    if (!m_isBoardName) {
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    const int chevronSpace = 6 + 10;
    const QString name = QFontMetrics(label).elidedText(text(), Qt::ElideRight, width() - 16 - chevronSpace);
    const QRectF textRect(8, 0, QFontMetrics(label).horizontalAdvance(name), height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, name);

    // The chevron turns upside down about its centre while the description is open.
    const QPointF c(textRect.right() + 6 + 5, height() / 2.0);
    painter.translate(c);
    painter.rotate(180 * m_chevron->level());
    QPainterPath chevron;
    chevron.moveTo(-4, -2);
    chevron.lineTo(0, 2);
    chevron.lineTo(4, -2);
    painter.setPen(QPen(Palette::secondaryLabel(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevron);
}

// ---- RefreshButton --------------------------------------------------------------------

RefreshButton::RefreshButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_spinner(new Spinner(this, 16))
    , m_glow(AnimatedLevel::repainting(this, Motion::easeInOut(0.18)))
    , m_hover(hoverLevel(this))
{
    setFixedSize(32, 32);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(tr("Refresh board"));
    m_spinner->move(8, 8);
    m_spinner->hide();
    setState(false, false);
}

void RefreshButton::setState(bool refreshing, bool highlighted)
{
    m_refreshing = refreshing;
    m_glow->setOn(highlighted);
    setEnabled(!refreshing);
    setToolTip(refreshing ? tr("Refreshing…") : tr("Refresh board (Ctrl+R)"));
    m_spinner->setColor(highlighted ? Palette::accentColor() : Palette::secondaryLabel());
    m_spinner->setVisible(refreshing);
    if (refreshing)
        m_spinner->start();
    else
        m_spinner->stop();
    update();
}

void RefreshButton::enterEvent(QEnterEvent* event)
{
    m_hover->setOn(true);
    QAbstractButton::enterEvent(event);
}

void RefreshButton::leaveEvent(QEvent* event)
{
    m_hover->setOn(false);
    QAbstractButton::leaveEvent(event);
}

void RefreshButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled())
        paintHoverFill(painter, rect(), m_hover->level());
    if (m_refreshing)
        return;
    // Glowing: the arrow in the accent colour, a touch larger, with a halo.
    const qreal glow = m_glow->level();
    const qreal size = m_glow->blend(18, 18 * 1.02);
    const QColor tint = Palette::blended(Palette::primaryText(), glow, Palette::accentColor());
    if (glow > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withAlpha(Palette::accentColor(), 0.2 * glow));
        painter.drawEllipse(QRectF(rect()).center(), 12, 12);
    }
    const QPixmap arrow = Icons::pixmap(QStringLiteral("refresh"), QSize(qRound(size), qRound(size)), tint,
                                        devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - size) / 2, (height() - size) / 2), arrow);
}

// ---- WorkspaceHeaderView ------------------------------------------------------------------

WorkspaceHeaderView::WorkspaceHeaderView(WorkspaceViewModel& workspace, BoardInfoViewModel& info,
                                         AppNotifications* notifications, OpenSettings openSettings, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_info(info)
    , m_openSettings(std::move(openSettings))
    , m_boardInfo(new HeaderTextButton(QString(), true, this))
    , m_invite(new HeaderTextButton(tr("Invite"), false, this))
    , m_assigneeFilter(new AssigneeFilterButton(workspace, this))
    , m_searchSlot(new SearchSlot(this, [this] { placeSearchControls(); }))
    , m_searchButton(new IconButton(QStringLiteral("search"), tr("Search items (Ctrl+F)"), m_searchSlot))
    , m_searchPill(new SearchPill(m_searchSlot))
    , m_searchButtonFade(new QGraphicsOpacityEffect(m_searchButton))
    , m_searchPillFade(new QGraphicsOpacityEffect(m_searchPill))
    , m_clearSearch(new IconButton(QStringLiteral("close-circle-fill"), tr("Clear search"), m_searchPill, 14))
    , m_closeSearch(new IconButton(QStringLiteral("close"), tr("Close search"), m_searchPill, 14))
    , m_separator(new VerticalSeparator(this))
    , m_refresh(new RefreshButton(this))
    , m_settings(new IconButton(QStringLiteral("gear"), tr("Board settings (Ctrl+,)"), this))
    , m_notifications(notifications)
{
    setFixedHeight(rowHeight);
    WindowDragArea::install(this);
    m_boardInfo->setToolTip(tr("Board info (Ctrl+I)"));
    m_boardInfo->setAccessibleName(tr("Board info"));
    m_settings->setAccessibleName(tr("Board settings"));

    m_searchButton->setGraphicsEffect(m_searchButtonFade);
    // The magnifier stays over the pill while one turns into the other.
    m_searchButton->raise();
    m_searchPill->setGraphicsEffect(m_searchPillFade);
    m_searchPill->setFixedSize(pillWidth, pillHeight);
    auto* pillLayout = new QHBoxLayout(m_searchPill);
    pillLayout->setContentsMargins(10 + 14 + 8, 6, 10, 10);
    pillLayout->setSpacing(4);
    pillLayout->addWidget(m_clearSearch);
    pillLayout->addWidget(m_closeSearch);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16 + 6, 0, 16, 0);
    layout->setSpacing(4);
    layout->addWidget(m_boardInfo);
    layout->addStretch(1);
    layout->addWidget(m_invite);
    layout->addWidget(m_assigneeFilter);
    layout->addWidget(m_searchSlot);
    layout->addWidget(m_separator);
    layout->addWidget(m_refresh);
    layout->addWidget(m_settings);

    // Keyboard shortcuts of the header, wherever the focus is in the window.
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    auto* boardInfo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this);
    auto* settings = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    for (QShortcut* shortcut : {find, boardInfo, settings})
        shortcut->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, &m_workspace, &WorkspaceViewModel::openSearch);
    connect(boardInfo, &QShortcut::activated, &m_workspace, &WorkspaceViewModel::toggleBoardInfo);

    auto openSettingsWindow = [this](const std::optional<QString>& value) {
        if (m_openSettings)
            m_openSettings(value);
    };
    connect(settings, &QShortcut::activated, this, [openSettingsWindow] { openSettingsWindow(std::nullopt); });
    connect(m_settings, &QAbstractButton::clicked, this, [openSettingsWindow] { openSettingsWindow(std::nullopt); });
    connect(m_invite, &QAbstractButton::clicked, this, [this, openSettingsWindow] {
        openSettingsWindow(QStringLiteral("users"));
        m_workspace.recordInviteTap();
    });
    connect(m_boardInfo, &QAbstractButton::clicked, &m_workspace, &WorkspaceViewModel::toggleBoardInfo);
    connect(m_searchButton, &QAbstractButton::clicked, &m_workspace, &WorkspaceViewModel::openSearch);
    connect(m_clearSearch, &QAbstractButton::clicked, &m_workspace, &WorkspaceViewModel::clearSearch);
    connect(m_closeSearch, &QAbstractButton::clicked, &m_workspace, &WorkspaceViewModel::closeSearch);
    connect(m_refresh, &QAbstractButton::clicked, &m_workspace, &WorkspaceViewModel::refreshBoard);

    connect(&m_workspace, &WorkspaceViewModel::boardChanged, this, &WorkspaceHeaderView::showBoard);
    connect(&m_workspace, &WorkspaceViewModel::inviteChanged, this, &WorkspaceHeaderView::showInviteButton);
    connect(&m_workspace, &WorkspaceViewModel::inviteChanged, this, &WorkspaceHeaderView::showInviteHint);
    connect(&m_workspace, &WorkspaceViewModel::searchChanged, this, &WorkspaceHeaderView::showSearch);
    connect(&m_workspace, &WorkspaceViewModel::searchFocusRequested, this,
            [this] { searchField()->setFocusToken(m_workspace.searchFocusToken()); });
    connect(&m_workspace, &WorkspaceViewModel::refreshingChanged, this, &WorkspaceHeaderView::showRefresh);
    connect(&m_workspace, &WorkspaceViewModel::boardInfoChanged, this, &WorkspaceHeaderView::showBoardInfo);
    connect(&m_workspace.boards(), &BoardViewModel::boardsChanged, this, &WorkspaceHeaderView::showBoard);

    showBoard();
    showSearch();
    showRefresh();
}

void WorkspaceHeaderView::showInviteButton()
{
    // The last allowed use fades the button out of the row; board changes show or hide it at once.
    const bool usedUp = m_workspace.inviteButtonTapCount() >= WorkspaceViewModel::inviteButtonTapLimit;
    if (usedUp && m_invite->isVisible()) {
        Animations::fadeVisible(m_invite, false, Motion::easeInOut(0.2));
        return;
    }
    showBoard();
}

void WorkspaceHeaderView::showBoard()
{
    m_boardInfo->setText(m_workspace.selectedBoard().name);
    m_boardInfo->updateGeometry();
    m_boardInfo->update();
    m_invite->setVisible(m_workspace.isInviteButtonShown());
    showRefresh();
}

SearchField* WorkspaceHeaderView::searchField()
{
    if (m_searchField)
        return m_searchField;
    // Made when search first opens: the window's first paint does without it.
    m_searchField = new SearchField(m_workspace.searchFocusToken(), m_searchPill);
    static_cast<QHBoxLayout*>(m_searchPill->layout())->insertWidget(0, m_searchField, 1);
    connect(m_searchField, &SearchField::escapePressed, &m_workspace, &WorkspaceViewModel::closeSearch);
    connect(m_searchField, &QLineEdit::textEdited, &m_workspace.boards(), &BoardViewModel::setSearchQuery);
    return m_searchField;
}

void WorkspaceHeaderView::showSearch()
{
    const bool open = m_workspace.isShowingSearch();
    if (open || m_searchField)
        searchField()->showText(m_workspace.boards().searchQuery());
    m_clearSearch->setVisible(open && m_workspace.showsClearSearch());
    const qreal target = open ? 1.0 : 0.0;
    layOutSearch();
    Animations::animate(this, "searchOpenness", target, Motion::spring(0.22, 0.9));
}

void WorkspaceHeaderView::setSearchOpenness(qreal openness)
{
    m_searchOpenness = openness;
    layOutSearch();
}

void WorkspaceHeaderView::layOutSearch()
{
    const bool open = m_workspace.isShowingSearch();
    const qreal p = m_searchOpenness;
    // The slot widens from the button to the pill, moving the controls before it.
    const int width = std::max(qRound(searchButtonWidth + (pillWidth - searchButtonWidth) * p), searchButtonWidth);
    const bool atRest = p == (open ? 1.0 : 0.0);
    static_cast<SearchSlot*>(m_searchSlot)->setWidths(width, open && atRest ? pillWidth : searchButtonWidth);
    placeSearchControls();
    // Whatever is on its way out fades; what is at rest draws plainly.
    m_searchButton->setVisible(!open || p < 1.0);
    m_searchPill->setVisible(open || p > 0.0);
    m_searchButtonFade->setEnabled(p > 0.0);
    m_searchButtonFade->setOpacity(std::clamp(1 - p, 0.0, 1.0));
    m_searchPillFade->setEnabled(p < 1.0);
    m_searchPillFade->setOpacity(std::clamp(p, 0.0, 1.0));
    // Only the control at rest takes clicks.
    m_searchButton->setAttribute(Qt::WA_TransparentForMouseEvents, open);
}

void WorkspaceHeaderView::placeSearchControls()
{
    // The pill keeps its size and slides out of the button's place; the slot shows what has come out.
    const int width = m_searchSlot->width();
    m_searchPill->move(width - pillWidth, 0);
    const int hidden = std::max(0, pillWidth - width);
    static_cast<SearchPill*>(m_searchPill)->setHiddenLeading(hidden);
    // On the way, the button's magnifier rides the pill's leading edge, over the pill's own glass,
    // which it turns into where the glass rests; the pill's field and buttons show only beyond it.
    const qreal p = std::clamp(m_searchOpenness, 0.0, 1.0);
    const int glassCentre = SearchPill::glassLeft + SearchPill::glassSize / 2;
    m_searchButton->move(qRound((glassCentre - searchButtonWidth / 2) * p), (pillHeight - m_searchButton->height()) / 2);
    static_cast<SearchPill*>(m_searchPill)
        ->setGlassCentre(m_searchButton->x() + m_searchButton->width() / 2 - m_searchPill->x());
    const bool onTheWay = p > 0.0 && p < 1.0;
    const int magnifierEnd = m_searchButton->x() + (m_searchButton->width() + m_searchButton->iconSize().width()) / 2 + 1;
    QLayout* row = m_searchPill->layout();
    row->activate(); // the field joins the row as search first opens
    for (int index = 0; index < row->count(); ++index) {
        if (QWidget* control = row->itemAt(index)->widget())
            showOnlyFrom(control, onTheWay ? magnifierEnd - (m_searchPill->x() + control->x()) : 0);
    }
    // On the way, the slot shows nothing beyond the pill's drawn leading edge (its glass, the
    // field's text); the edge lies where the pill's inset puts it.
    if (hidden > 0 && width > searchButtonWidth)
        m_searchSlot->setMask(QRegion(SearchPill::inset, 0, width - SearchPill::inset, pillHeight));
    else if (!m_searchSlot->mask().isEmpty())
        m_searchSlot->clearMask();
}

void WorkspaceHeaderView::showRefresh()
{
    const bool shown = m_workspace.isRefreshShown();
    m_separator->setVisible(shown);
    m_refresh->setVisible(shown);
    m_refresh->setState(m_workspace.isRefreshing(), m_workspace.isRefreshHighlighted());
}

void WorkspaceHeaderView::showBoardInfo()
{
    const bool showing = m_workspace.isShowingBoardInfo();
    m_boardInfo->setChevronTurned(showing);
    if (!showing) {
        if (m_infoPopover)
            m_infoPopover->hide();
        m_info.setShown(false);
        return;
    }
    if (!m_infoPopover) {
        m_infoPopover = new Popover(this);
        // A click on the board's name closes the popover without reopening it.
        m_infoPopover->setAttribute(Qt::WA_NoMouseReplay);
        m_infoView = new BoardInfoView(m_info, m_notifications);
        m_infoView->setFixedWidth(480);
        m_infoView->setMinimumHeight(234);
        m_infoView->setMaximumHeight(378);
        m_infoPopover->setContentWidget(m_infoView);
        connect(m_infoPopover, &Popover::closed, this, [this] { m_workspace.setShowingBoardInfo(false); });
    }
    m_info.setShown(true);
    m_infoPopover->showAnchored(m_boardInfo, Popover::Edge::Below);
}

void WorkspaceHeaderView::showInviteHint()
{
    if (!m_workspace.isShowingInviteRelocationTip()) {
        // It eases out, then goes.
        if (m_inviteHint && m_inviteHint->isVisible()) {
            QPointer<Popover> hint = m_inviteHint;
            Animations::animate(hint, "windowOpacity", 0.0, Motion::easeOut(0.2), [this, hint] {
                if (hint && !m_workspace.isShowingInviteRelocationTip())
                    hint->hide();
            });
        }
        return;
    }
    if (!m_inviteHint) {
        m_inviteHint = new Popover(this);
        auto* content = new QWidget;
        content->setFixedWidth(240);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(14, 14, 14, 14);
        layout->setSpacing(8);
        auto* title = new QLabel(tr("Invite button moved"), content);
        auto* body = new QLabel(tr("You can invite teammates from Board Settings whenever you need to."), content);
        QFont titleFont = title->font();
        titleFont.setPixelSize(13);
        titleFont.setWeight(QFont::DemiBold);
        title->setFont(titleFont);
        QFont bodyFont = body->font();
        bodyFont.setPixelSize(12);
        body->setFont(bodyFont);
        body->setWordWrap(true);
        QPalette colours = body->palette();
        colours.setColor(QPalette::WindowText, Palette::secondaryLabel());
        body->setPalette(colours);
        layout->addWidget(title);
        layout->addWidget(body);
        m_inviteHint->setContentWidget(content);
        connect(m_inviteHint, &Popover::closed, this, [this] { m_workspace.setShowingInviteRelocationTip(false); });
    }
    if (!m_inviteHint->isVisible()) {
        m_inviteHint->setWindowOpacity(0.0);
        m_inviteHint->showAnchored(m_settings, Popover::Edge::Below);
    }
    Animations::animate(m_inviteHint, "windowOpacity", 1.0, Motion::spring(0.3, 0.9));
}

} // namespace pellor
