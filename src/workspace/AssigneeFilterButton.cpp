/*
 * Shows the workspace's assignee filter as a small button and opens a popover to change it. The
 * view model holds the filter; the button reads it afresh whenever it refreshes or paints. A
 * choice in the popover goes to the view model, whose filterChanged and boardChanged signals lead
 * back to refresh(). Hover strength is kept apart in an animated level that repaints the button.
 */
#include "workspace/AssigneeFilterButton.h"

#include "account/AvatarLoader.h"
#include "cards/AssigneePickerHeader.h"
#include "cards/AssigneeSelectionMenu.h"
#include "cards/MemberAvatar.h"
#include "cards/MemberLabels.h"
#include "ui/AnimatedLevel.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "workspace/WorkspaceViewModel.h"
#include "ui/ToolTipText.h"

#include <QPainter>
#include <QPainterPath>

namespace pellor {

AssigneeFilterButton::AssigneeFilterButton(WorkspaceViewModel& workspace, QWidget* parent)
    : QAbstractButton(parent)
    , m_workspace(workspace)
    , m_hover(AnimatedLevel::repainting(this, Motion::hoverHighlight()))
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, while a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(tr("Filter by assignee"));
    connect(this, &QAbstractButton::clicked, this, &AssigneeFilterButton::togglePopover);
    connect(&m_workspace, &WorkspaceViewModel::filterChanged, this, &AssigneeFilterButton::refresh);
    connect(&m_workspace, &WorkspaceViewModel::boardChanged, this, &AssigneeFilterButton::refresh);
    // A finished avatar load changes only the picture, so a repaint is enough.
    connect(&AvatarLoader::shared(), &AvatarLoader::finished, this, qOverload<>(&QWidget::update));
    // Sets visibility and tooltip for the current state, before any signal has arrived.
    refresh();
}

std::optional<BoardUser> AssigneeFilterButton::chosenMember() const
{
    return MemberLabels::find(m_workspace.selectedBoard().users, m_workspace.assigneeFilterUserId());
}

// Tests the chosen id rather than the member, so a filter on a user not found on the board still
// counts as active.
bool AssigneeFilterButton::isFilterActive() const
{
    return m_workspace.isFilteringUnassigned() || m_workspace.assigneeFilterUserId().has_value();
}

// An id without a matching member falls back to the person face. paintEvent() makes the same
// choice by its own tests, so the two must change together.
AssigneeFilterButton::Face AssigneeFilterButton::face() const
{
    if (chosenMember())
        return Face::member;
    return m_workspace.isFilteringUnassigned() ? Face::unassigned : Face::person;
}

// The order matters: an id without a member gets the general wording, and only when nothing is
// chosen does the last line apply.
QString AssigneeFilterButton::helpText(bool filteringUnassigned, const std::optional<QUuid>& chosenUserId,
                                       const std::optional<BoardUser>& chosenMember)
{
    if (filteringUnassigned)
        return QStringLiteral("Filtering items without an assignee");
    if (chosenMember)
        return QStringLiteral("Filtering items assigned to ") + MemberLabels::displayLabel(*chosenMember);
    if (chosenUserId)
        return QStringLiteral("Filtering items by selected assignee");
    return QStringLiteral("Filter items by assignee");
}

void AssigneeFilterButton::refresh()
{
    setVisible(m_workspace.isAssigneeFilterShown());
    setToolTip(ToolTipText::plain(
        helpText(m_workspace.isFilteringUnassigned(), m_workspace.assigneeFilterUserId(), chosenMember())));
    // A reset of the filter (another board, members changed) closes the popover.
    if (m_popover && !m_workspace.isAssigneeFilterShown())
        m_popover->close();
    update();
}

// Null while there is no popover, or when its content is of another type.
AssigneeSelectionMenu* AssigneeFilterButton::menu() const
{
    return m_popover ? qobject_cast<AssigneeSelectionMenu*>(m_popover->contentWidget()) : nullptr;
}

void AssigneeFilterButton::togglePopover()
{
    if (m_popover && m_popover->isVisible()) {
        m_popover->close();
        return;
    }
    // A popover that is hidden but not yet deleted is discarded, since each opening builds a new
    // one from the current users and filter.
    if (m_popover)
        m_popover->deleteLater();
    auto* popover = new Popover(this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    // A click on the button closes the popover without opening it again.
    popover->setAttribute(Qt::WA_NoMouseReplay);
    m_popover = popover;
    // The callbacks below refer to the view model itself through this reference and do not capture
    // the button.
    WorkspaceViewModel& workspace = m_workspace;
    AssigneeSelectionMenu::Config config;
    config.users = MemberLabels::sortedWithCurrentFirst(workspace.selectedBoard().users, workspace.currentUserId());
    config.selectedUserId = workspace.assigneeFilterUserId();
    config.currentUserId = workspace.currentUserId();
    config.showsCurrentUserTag = true;
    config.showsUnassignedOption = true;
    config.isUnassignedSelected = workspace.isFilteringUnassigned();
    // Like the other two callbacks, this changes the filter first and then closes the popover it
    // was built for, not whichever one m_popover holds by then.
    config.onSelectUnassigned = [&workspace, popover] {
        workspace.selectUnassignedFilter();
        popover->close();
    };
    config.onSelect = [&workspace, popover](const QUuid& userId) {
        workspace.selectAssigneeFilter(userId);
        popover->close();
    };
    config.displayName = [](const BoardUser& user) { return MemberLabels::displayLabel(user); };
    config.emptyMessage = QStringLiteral("No board users yet");
    auto* header = AssigneePickerHeader::clearFilter([&workspace, popover] {
        workspace.clearAssigneeFilter();
        popover->close();
    });
    popover->setContentWidget(new AssigneeSelectionMenu(config, header, isFilterActive()));
    popover->showAnchored(this, Popover::Edge::Below);
}

void AssigneeFilterButton::enterEvent(QEnterEvent* event)
{
    m_hover->setOn(true);
    QAbstractButton::enterEvent(event);
}

void AssigneeFilterButton::leaveEvent(QEvent* event)
{
    m_hover->setOn(false);
    QAbstractButton::leaveEvent(event);
}

void AssigneeFilterButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The highlight square spans x 4 to 36 and y 0 to 32, with its centre at (20, 16); everything
    // below is placed from it.
    const QRectF square(4, 0, 32, 32);
    if (m_hover->level() > 0) {
        QPainterPath hover;
        hover.addRoundedRect(square, 8, 8);
        // The level scales the opacity: halfway through the fade, 0.3 * 0.5 gives 0.15.
        painter.fillPath(hover, Palette::withAlpha(Palette::systemGray(), 0.3 * m_hover->level()));
    }
    const qreal s = 18;
    // With s = 18 the avatar runs from (11, 7) to (29, 25).
    const QRectF avatar(square.center().x() - s / 2, square.center().y() - s / 2, s, s);
    const qreal dpr = devicePixelRatioF();
    const std::optional<BoardUser> member = chosenMember();
    if (member) {
        QFont font = this->font();
        // Initials scale with the avatar: 18 * 0.5 gives 9 pixels.
        font.setPixelSize(int(s * 0.5));
        font.setWeight(QFont::DemiBold);
        MemberAvatar::paint(painter, avatar, *member, MemberLabels::initials(*member),
                            {font, Palette::subtleFill(), Palette::primaryText()});
    } else {
        painter.drawPixmap(avatar.topLeft(), Icons::pixmap(QStringLiteral("person-circle"), QSize(int(s), int(s)),
                                                               Palette::primaryText(), dpr));
        if (m_workspace.isFilteringUnassigned()) {
            // The mark goes over the person icon: q is 9.9, so its pixmap is cut to 9 pixels, and
            // the extra 0.9 in y sets it slightly below the middle.
            const qreal q = s * 0.55;
            painter.drawPixmap(QPointF(avatar.center().x() - q / 2, avatar.center().y() - q / 2 + s * 0.05),
                               Icons::pixmap(QStringLiteral("card-questionmark"), QSize(int(q), int(q)),
                                                 Palette::primaryText(), dpr));
        }
    }
    if (isFilterActive()) {
        // The dot starts at (27, 23) and ends at (35, 31), overlapping the avatar's lower right
        // corner while staying inside the square. It is drawn last so that it lies on top, and its
        // outline in the background colour separates it from the picture.
        const QRectF dot(avatar.right() - 4 + 2, avatar.bottom() - 4 + 2, 8, 8);
        painter.setPen(QPen(Palette::windowBackground(), 1.5));
        painter.setBrush(Palette::accentColor());
        painter.drawEllipse(dot);
    }
}

} // namespace pellor
