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
#include "workspace/HeaderRowLayout.h"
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

constexpr int searchButtonWidth = 32;
constexpr int searchIconSize = 18;
constexpr int pillWidth = 182 + 16 + 8;
constexpr int pillHeight = 44;
// Room between the pill's trailing edge and its "×".
constexpr int pillTrailingMargin = 10;
// The pill's row: room on the left for the ring round the field, the gap between
// its controls, and the "×".
constexpr int pillRowLeading = 4;
constexpr int pillRowSpacing = 4;
constexpr int pillButtonSize = 14 + 14;
// Around the text inside the field: the line edit's own margin either side, and the caret.
constexpr int fieldTextPadding = 2 * 2 + 1;
// How many characters of a query the field shows, whatever the window's width.
constexpr int leastQueryCharacters = 8;

// The search control once it leaves its button: a rounded pill with a soft
// shadow, as wide as its slot, and the control's one magnifier. While the
// pill grows out of the button (or back) its fill comes in with the
// openness, and the magnifier, whole on every frame, moves from the closed
// button's glyph to the pill's own. The pill's row (field and buttons)
// stands beyond the magnifier.
class SearchPill : public QWidget {
public:
    using QWidget::QWidget;

    // How far the pill's shape stands inside the widget (room for the shadow).
    static constexpr int inset = 4;
    // The magnifier where the closed button draws it, and where the open pill rests it.
    static constexpr QRect buttonGlass{(searchButtonWidth - searchIconSize) / 2,
                                       (pillHeight - searchButtonWidth) / 2 + (searchButtonWidth - searchIconSize) / 2,
                                       searchIconSize, searchIconSize};
    static constexpr QRect restingGlass{inset + 10, 13, 14, 14};

    void setOpenness(qreal openness)
    {
        openness = std::clamp(openness, 0.0, 1.0);
        if (m_openness == openness)
            return;
        m_openness = openness;
        update();
    }

    // Where the magnifier stands at the present openness.
    QRect glass() const
    {
        const auto between = [this](int closed, int open) { return qRound(closed + (open - closed) * m_openness); };
        const int size = between(buttonGlass.width(), restingGlass.width());
        return {between(buttonGlass.x(), restingGlass.x()), between(buttonGlass.y(), restingGlass.y()), size, size};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF pill = QRectF(rect()).adjusted(inset, 2, -inset, -6);
        painter.setOpacity(m_openness);
        for (int ring = 0; ring < 4; ++ring) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 10 - ring * 2));
            painter.drawRoundedRect(pill.adjusted(-ring, -ring + 3, ring, ring + 3), 12 + ring, 12 + ring);
        }
        painter.setBrush(Palette::windowBackground());
        painter.setPen(QPen(Palette::withAlpha(Palette::primaryText(), 0.1), 1));
        painter.drawRoundedRect(pill, 12, 12);
        painter.setOpacity(1);
        const QRect at = glass();
        const QColor tint = Palette::blended(Palette::labelText(), m_openness, Palette::secondaryLabel());
        painter.drawPixmap(at, Icons::pixmap(QStringLiteral("search"), at.size(), tint, devicePixelRatioF()));
    }

private:
    qreal m_openness = 0;
};

// How wide the pill's row (field and buttons) stands in the whole open pill.
int restingSearchRowWidth()
{
    return pillWidth - pillTrailingMargin - (SearchPill::restingGlass.x() + SearchPill::restingGlass.width());
}

// The open pill at its narrowest: a query's "Clear search" and the "×" beside a field
// that still shows a short query whole. Characters are counted as wide as a digit, as
// typesetters count them.
int leastPillWidth(const QFont& font)
{
    const int leastField =
        QFontMetrics(font).horizontalAdvance(QString(leastQueryCharacters, QLatin1Char('0'))) + fieldTextPadding;
    return SearchPill::restingGlass.x() + SearchPill::restingGlass.width() + pillRowLeading + leastField
        + 2 * (pillRowSpacing + pillButtonSize) + pillTrailingMargin;
}

// The search control's place in the row: as wide as the button or the
// pill, or in between while one turns into the other. The header's row
// decides its width; it places the button and the pill inside.
class SearchSlot : public QWidget {
public:
    SearchSlot(QWidget* parent, std::function<void()> placeChildren)
        : QWidget(parent)
        , m_placeChildren(std::move(placeChildren))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {searchButtonWidth, pillHeight}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_placeChildren();
    }

private:
    std::function<void()> m_placeChildren;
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
    // The board's name is what gives way in a narrow row: it elides down to its chevron.
    if (m_isBoardName)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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
    return m_isBoardName ? QSize(std::min(textWidth, 420) + 6 + 10 + 16 + 2, 32) : QSize(textWidth + 4 + 4, 32);
}

QSize HeaderTextButton::minimumSizeHint() const
{
    if (!m_isBoardName)
        return sizeHint();
    // An ellipsis and the chevron: the name shortened as far as it goes, still a button.
    return {QFontMetrics(labelFont()).horizontalAdvance(QStringLiteral("…")) + 6 + 10 + 16 + 2, 32};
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
    , m_searchButton(new IconButton(QStringLiteral("search"), tr("Search items (Ctrl+F)"), m_searchSlot, searchIconSize))
    , m_searchPill(new SearchPill(m_searchSlot))
    , m_searchRow(new QWidget(m_searchPill))
    , m_searchRowControls(new QWidget(m_searchRow))
    , m_searchRowFade(new QGraphicsOpacityEffect(m_searchRow))
    , m_clearSearch(new IconButton(QStringLiteral("close-circle-fill"), tr("Clear search"), m_searchRowControls, 14))
    , m_closeSearch(new IconButton(QStringLiteral("close"), tr("Close search"), m_searchRowControls, 14))
    , m_separator(new VerticalSeparator(this))
    , m_refresh(new RefreshButton(this))
    , m_settings(new IconButton(QStringLiteral("gear"), tr("Board settings (Ctrl+,)"), this))
    , m_notifications(notifications)
{
    setFixedHeight(rowHeight);
    m_searchRestingWidth = pillWidth;
    WindowDragArea::install(this);
    m_boardInfo->setToolTip(tr("Board info (Ctrl+I)"));
    m_boardInfo->setAccessibleName(tr("Board info"));
    m_settings->setAccessibleName(tr("Board settings"));

    // The pill's row keeps the size it has in the open pill; the row's frame, which
    // starts beyond the magnifier and grows with the pill, shows what has come out.
    m_searchRow->setGraphicsEffect(m_searchRowFade);
    m_searchRowControls->setFixedSize(restingSearchRowWidth(), pillHeight);
    auto* pillRow = new QHBoxLayout(m_searchRowControls);
    pillRow->setContentsMargins(pillRowLeading, 6, 0, 10);
    pillRow->setSpacing(pillRowSpacing);
    pillRow->addWidget(m_clearSearch);
    pillRow->addWidget(m_closeSearch);

    // The search control's room comes from the board's name, and where the name is as
    // short as it goes, from the field; the row's least width holds the narrowest open
    // pill, so opening and closing search never changes what the header asks of the window.
    m_row = new HeaderRowLayout(this);
    m_row->setContentsMargins(16 + 6, 0, 16, 0);
    m_row->setSpacing(4);
    m_row->addWidget(m_boardInfo);
    m_row->addWidget(m_invite);
    m_row->addWidget(m_assigneeFilter);
    m_row->addWidget(m_searchSlot);
    m_row->addWidget(m_separator);
    m_row->addWidget(m_refresh);
    m_row->addWidget(m_settings);
    m_leastPillWidth = std::min(leastPillWidth(font()), pillWidth);
    m_row->setWidening(m_searchSlot, m_leastPillWidth, [this](int room) { return searchSlotWidth(room); });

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
    m_searchField = new SearchField(m_workspace.searchFocusToken(), m_searchRowControls);
    // The field takes what its buttons leave, however little: in the narrowest pill a
    // query's "Clear search" comes in beside the "×" without pushing it out.
    m_searchField->setSizePolicy(QSizePolicy::Ignored, m_searchField->sizePolicy().verticalPolicy());
    static_cast<QHBoxLayout*>(m_searchRowControls->layout())->insertWidget(0, m_searchField, 1);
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

int WorkspaceHeaderView::searchSlotWidth(int room)
{
    // The open pill rests as wide as it is whole, or as the row has room for, down to its
    // least; on its way it covers its spring's share of the way from the button to there.
    const int resting = std::clamp(room, m_leastPillWidth, pillWidth);
    if (resting != m_searchRestingWidth) {
        m_searchRestingWidth = resting;
        placeSearchControls();
    }
    const qreal p = std::clamp(m_searchOpenness, 0.0, 1.0);
    return qRound(searchButtonWidth + (resting - searchButtonWidth) * p);
}

void WorkspaceHeaderView::layOutSearch()
{
    const bool open = m_workspace.isShowingSearch();
    // Once the pill is out it draws the magnifier: one of the two shows, never both.
    const bool pillShown = open || m_searchOpenness > 0.0;
    m_searchPill->setVisible(pillShown);
    m_searchButton->setVisible(!pillShown);
    m_row->placeAgain();
    placeSearchControls();
}

void WorkspaceHeaderView::placeSearchControls()
{
    // Everything in the pill follows its outline, not the spring itself: where the outline
    // holds still, so does all it holds, and nothing settles once it stops.
    const int width = m_searchSlot->width();
    const qreal shown =
        std::clamp(qreal(width - searchButtonWidth) / (m_searchRestingWidth - searchButtonWidth), 0.0, 1.0);
    auto* pill = static_cast<SearchPill*>(m_searchPill);
    pill->setGeometry(m_searchSlot->rect());
    pill->setOpenness(shown);
    m_searchButton->move(0, (pillHeight - m_searchButton->height()) / 2);
    // The row starts beyond the magnifier and ends short of the pill's trailing edge: the
    // field and its ring come in from under that edge and never reach the magnifier.
    const int rowLeft = pill->glass().right() + 1;
    m_searchRow->setGeometry(rowLeft, 0, std::max(0, width - pillTrailingMargin - rowLeft), pillHeight);
    // A pill narrower than whole takes the difference from its field, so the "×" ends it at rest.
    m_searchRowControls->setFixedWidth(restingSearchRowWidth() - (pillWidth - m_searchRestingWidth));
    m_searchRowFade->setEnabled(shown < 1.0);
    m_searchRowFade->setOpacity(shown);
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
