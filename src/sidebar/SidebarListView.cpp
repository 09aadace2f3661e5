#include "sidebar/SidebarListView.h"

#include "boards/BoardViewModel.h"
#include "sidebar/SidebarBoardsViewModel.h"
#include "sidebar/SidebarDividerColors.h"
#include "sidebar/SidebarDividerPalette.h"
#include "sidebar/SidebarLayout.h"
#include "sidebar/SidebarModel.h"
#include "sidebar/SidebarRowDelegate.h"
#include "sidebar/SidebarRowLooks.h"
#include "ui/Animations.h"
#include "ui/AppStyle.h"
#include "ui/Icons.h"
#include "ui/KeyboardFocusRing.h"
#include "ui/Palette.h"
#include "ui/Popover.h"

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>
#include <QTransform>

#include <utility>

namespace pellor {

namespace {

QPixmap colorDot(const QColor& color, int size, qreal ratio)
{
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    return pixmap;
}

} // namespace

SidebarListView::SidebarListView(SidebarModel& model, SidebarBoardsViewModel& list, QWidget* parent)
    : QListView(parent)
    , m_model(model)
    , m_list(list)
    , m_looks(new SidebarRowLooks(this))
{
    setModel(&m_model);
    auto* delegate = new SidebarRowDelegate(this);
    delegate->setLooks(m_looks);
    setItemDelegate(delegate);
    connect(m_looks, &SidebarRowLooks::repaintNeeded, viewport(), qOverload<>(&QWidget::update));
    // An opening gap makes its row taller and moves the rows below.
    connect(m_looks, &SidebarRowLooks::gapMoved, this, [this] { scheduleDelayedItemsLayout(); });
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Tab reaches the list; arrows move through the boards, Return or Space selects one.
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(false);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setViewportMargins(6, 8, 6, 24);

    m_spinnerTimer.setInterval(50);
    connect(&m_spinnerTimer, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    connect(&m_model, &QAbstractItemModel::dataChanged, this, &SidebarListView::keepSpinnerTurning);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &SidebarListView::keepSpinnerTurning);
    // A row's height follows its gap, so every look change may move the rows below.
    connect(&m_model, &QAbstractItemModel::dataChanged, this, [this] {
        followRowStates();
        scheduleDelayedItemsLayout();
    });
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (std::exchange(m_currentRowRemoved, false) && selectedBoardRow() >= 0)
            setCurrentIndex(m_model.index(selectedBoardRow()));
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&m_model, signal, this, &SidebarListView::followRowStates);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &SidebarListView::followRowStates);
    followRowStates();
    // Rows moved by a reorder slide to their new places.
    connect(&m_model, &QAbstractItemModel::rowsAboutToBeMoved, this, &SidebarListView::noteRowPlaces);
    connect(&m_model, &QAbstractItemModel::rowsMoved, this, [this] {
        QMetaObject::invokeMethod(this, &SidebarListView::slideMovedRows, Qt::QueuedConnection);
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const SidebarRow* row = m_model.row(index.row());
        if (row && row->kind == SidebarRow::Kind::board)
            emit boardClicked(row->board);
    });
}

void SidebarListView::keepSpinnerTurning()
{
    if (m_model.hasRefreshingBoard()) {
        if (!m_spinnerTimer.isActive())
            m_spinnerTimer.start();
    } else {
        m_spinnerTimer.stop();
    }
}

SidebarDropTarget::Place SidebarListView::placeAt(const QPoint& point) const
{
    SidebarDropTarget::Place place;
    const QModelIndex index = indexAt(point);
    const SidebarRow* row = m_model.row(index.row());
    if (!row)
        return place;
    place.row = *row;
    const QRect rect = visualRect(index);
    if (row->kind == SidebarRow::Kind::board && !row->isArchived) {
        const bool expanded = index.data(SidebarModel::GapExpandedRole).toBool();
        const QRect body = SidebarRowDelegate::boardRect(rect, *row, expanded);
        place.upperHalf = point.y() < body.center().y();
    } else {
        place.upperHalf = point.y() < rect.center().y();
    }
    // The next board of the same group below this row, for a drop on its lower half.
    for (int next = index.row() + 1; next < m_model.rowCount(); ++next) {
        const SidebarRow* below = m_model.row(next);
        if (below->kind == SidebarRow::Kind::groupSeparator || below->section != row->section)
            break;
        if (below->kind == SidebarRow::Kind::board) {
            place.nextBoardIndex = below->boardIndex;
            break;
        }
    }
    return place;
}

std::optional<QUuid> SidebarListView::activeDivider() const
{
    if (m_paletteDivider)
        return m_paletteDivider;
    if (m_hoveredDivider)
        return m_hoveredDivider;
    return keyboardDivider();
}

std::optional<QUuid> SidebarListView::keyboardDivider() const
{
    if (!KeyboardFocusRing::showsFocusOf(this))
        return std::nullopt;
    const SidebarRow* row = m_model.row(currentIndex().row());
    if (!row || row->kind != SidebarRow::Kind::divider)
        return std::nullopt;
    return row->divider.id;
}

QModelIndex SidebarListView::dividerIndex(const QUuid& id) const
{
    for (int i = 0; i < m_model.rowCount(); ++i) {
        const SidebarRow* row = m_model.row(i);
        if (row->kind == SidebarRow::Kind::divider && row->divider.id == id)
            return m_model.index(i);
    }
    return {};
}

SidebarListView::DividerControl SidebarListView::dividerControlAt(const QPoint& point, QModelIndex* index) const
{
    const std::optional<QUuid> active = activeDivider();
    if (!active)
        return DividerControl::none;
    const QModelIndex found = dividerIndex(*active);
    if (!found.isValid())
        return DividerControl::none;
    const QRect rect = visualRect(found);
    if (index)
        *index = found;
    if (SidebarRowDelegate::dividerColorButtonRect(rect).contains(point))
        return DividerControl::color;
    if (SidebarRowDelegate::dividerDeleteButtonRect(rect).contains(point))
        return DividerControl::remove;
    return DividerControl::none;
}

void SidebarListView::setHoveredDivider(std::optional<QUuid> id)
{
    if (m_hoveredDivider == id)
        return;
    m_hoveredDivider = id;
    showDividerLooks();
}

void SidebarListView::showDividerLooks()
{
    const std::optional<QUuid> active = activeDivider();
    m_looks->activeDivider().setOnly(active);
    const bool colorHovered = m_hoveredControl == DividerControl::color || (active && m_paletteDivider == active);
    std::optional<QUuid> hoveredControl;
    if (active && colorHovered)
        hoveredControl = SidebarRowLooks::colorControl(*active);
    else if (active && m_hoveredControl == DividerControl::remove)
        hoveredControl = SidebarRowLooks::deleteControl(*active);
    m_looks->controlHover().setOnly(hoveredControl);
    viewport()->update();
}

void SidebarListView::followRowStates()
{
    // The drop marks and gaps move towards what the rows now say.
    for (int at = 0; at < m_model.rowCount(); ++at) {
        const SidebarRow* row = m_model.row(at);
        if (row->kind != SidebarRow::Kind::board)
            continue;
        const QModelIndex index = m_model.index(at);
        m_looks->dropHover().setOn(row->board.id, index.data(SidebarModel::ShowDropHoverRole).toBool());
        m_looks->gap().setOn(row->board.id, index.data(SidebarModel::GapExpandedRole).toBool());
    }
}

void SidebarListView::noteRowPlaces()
{
    // Once per batch of moves: where each row was drawn before the first.
    if (!m_rowTopsBeforeMove.isEmpty())
        return;
    for (int at = 0; at < m_model.rowCount(); ++at) {
        const SidebarRow* row = m_model.row(at);
        if (row->kind != SidebarRow::Kind::groupSeparator)
            m_rowTopsBeforeMove.insert(row->key(), visualRect(m_model.index(at)).top());
    }
}

void SidebarListView::slideMovedRows()
{
    const QHash<QUuid, int> before = std::exchange(m_rowTopsBeforeMove, {});
    if (before.isEmpty() || !Animations::enabled())
        return;
    executeDelayedItemsLayout();
    for (int at = 0; at < m_model.rowCount(); ++at) {
        const SidebarRow* row = m_model.row(at);
        const auto was = before.constFind(row->key());
        if (was == before.cend())
            continue;
        const int distance = *was - visualRect(m_model.index(at)).top();
        if (distance != 0)
            m_looks->slide(row->key(), distance);
    }
}

void SidebarListView::setHoveredBoard(const QPoint& point)
{
    const QModelIndex index = indexAt(point);
    const SidebarRow* row = m_model.row(index.row());
    std::optional<QUuid> board;
    if (row && row->kind == SidebarRow::Kind::board
        && SidebarRowDelegate::boardRectBelowGap(visualRect(index), *row,
                                                 SidebarRowDelegate::gapHeightAt(m_looks->gap().level(row->board.id)))
               .contains(point))
        board = row->board.id;
    m_looks->hover().setOnly(board);
}

void SidebarListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // The controls reach past their 8 px row, so they keep the divider hovered.
    const DividerControl control = dividerControlAt(point, nullptr);
    if (control == DividerControl::none) {
        const SidebarRow* row = m_model.row(indexAt(point).row());
        setHoveredDivider(row && row->kind == SidebarRow::Kind::divider ? std::optional<QUuid>(row->divider.id)
                                                                         : std::nullopt);
    }
    if (control != m_hoveredControl) {
        m_hoveredControl = control;
        viewport()->setCursor(control == DividerControl::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
        showDividerLooks();
    }
    setHoveredBoard(point);
    // The list selects nothing, so it starts board drags itself.
    if ((event->buttons() & Qt::LeftButton) && m_pressed.isValid()
        && (point - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        startDrag(Qt::MoveAction);
        m_pressed = QPersistentModelIndex();
        return;
    }
    QListView::mouseMoveEvent(event);
}

void SidebarListView::leaveEvent(QEvent* event)
{
    m_hoveredControl = DividerControl::none;
    setHoveredDivider(std::nullopt);
    showDividerLooks();
    m_looks->hover().setOnly(std::nullopt);
    QListView::leaveEvent(event);
}

void SidebarListView::mousePressEvent(QMouseEvent* event)
{
    QModelIndex index;
    const DividerControl control = event->button() == Qt::LeftButton
                                       ? dividerControlAt(event->position().toPoint(), &index)
                                       : DividerControl::none;
    if (control == DividerControl::color) {
        if (m_palette && m_palette->isVisible())
            m_palette->close();
        else
            openPalette(index);
        event->accept();
        return;
    }
    if (control == DividerControl::remove) {
        const SidebarRow* row = m_model.row(index.row());
        m_list.removeEntry(row->section, row->position, row->divider.id);
        event->accept();
        return;
    }
    m_pressed = indexAt(event->position().toPoint());
    m_pressPosition = event->position().toPoint();
    QListView::mousePressEvent(event);
    showDividerLooks();
}

void SidebarListView::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = QPersistentModelIndex();
    QListView::mouseReleaseEvent(event);
}

void SidebarListView::openPalette(const QModelIndex& index)
{
    const SidebarRow* row = m_model.row(index.row());
    if (!row || row->kind != SidebarRow::Kind::divider)
        return;
    const SidebarRow shown = *row;
    auto* anchor = new QWidget(viewport());
    anchor->setGeometry(SidebarRowDelegate::dividerColorButtonRect(visualRect(index)));
    auto* palette = new SidebarDividerPalette(shown.divider.color);
    auto* popover = new Popover(this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setContentWidget(palette);
    m_palette = popover;
    m_paletteDivider = shown.divider.id;
    connect(palette, &SidebarDividerPalette::colorSelected, this, [this, shown, popover](SidebarDividerColor color) {
        m_list.setDividerColor(shown.section, color, shown.position);
        popover->close();
    });
    connect(popover, &Popover::closed, this, [this, anchor, popover] {
        anchor->deleteLater();
        if (m_palette == popover)
            m_paletteDivider.reset();
        showDividerLooks();
    });
    popover->showAnchored(anchor, Popover::Edge::Right);
    showDividerLooks();
}

QMenu* SidebarListView::makeContextMenu(const QModelIndex& index)
{
    const SidebarRow* found = m_model.row(index.row());
    if (!found || found->isArchived || m_model.mode() == SidebarMode::archived)
        return nullptr;
    const SidebarRow row = *found;
    if (row.kind == SidebarRow::Kind::board) {
        const QList<SidebarEntry>& entries = m_list.entries(row.section);
        const SidebarLayout::DividerChoices choices = SidebarLayout::dividerChoices(entries, row.position);
        if (!choices.any())
            return nullptr;
        auto* menu = new QMenu(this);
        if (choices.above)
            connect(menu->addAction(Icons::icon(QStringLiteral("arrow-up")), tr("Add Divider Above")), &QAction::triggered,
                    this, [this, row] { m_list.insertDivider(row.section, row.position, false); });
        if (choices.below)
            connect(menu->addAction(QIcon(Icons::pixmap(QStringLiteral("arrow-up"), QSize(16, 16), QColor(), devicePixelRatioF())
                                                  .transformed(QTransform().rotate(180))),
                                            tr("Add Divider Below")),
                    &QAction::triggered, this, [this, row] { m_list.insertDivider(row.section, row.position, true); });
        return menu;
    }
    if (row.kind != SidebarRow::Kind::divider)
        return nullptr;
    auto* menu = new QMenu(this);
    for (const SidebarDividerColor color : allSidebarDividerColors()) {
        QAction* action = menu->addAction(QIcon(colorDot(SidebarDividerColors::displayColor(color), 10, devicePixelRatioF())),
                                          SidebarDividerColors::displayName(color));
        action->setCheckable(true);
        action->setChecked(color == row.divider.color);
        connect(action, &QAction::triggered, this,
                [this, row, color] { m_list.setDividerColor(row.section, color, row.position); });
    }
    menu->addSeparator();
    connect(menu->addAction(Icons::icon(QStringLiteral("trash"), Palette::systemRed()), tr("Delete Divider")),
            &QAction::triggered, this, [this, row] { m_list.removeEntry(row.section, row.position, row.divider.id); });
    return menu;
}

int SidebarListView::boardRowFrom(int row, int step) const
{
    for (int at = row + step; at >= 0 && at < m_model.rowCount(); at += step) {
        if (m_model.row(at)->kind == SidebarRow::Kind::board)
            return at;
    }
    return -1;
}

int SidebarListView::keyRowFrom(int row, int step) const
{
    for (int at = row + step; at >= 0 && at < m_model.rowCount(); at += step) {
        const SidebarRow* found = m_model.row(at);
        if (found->kind == SidebarRow::Kind::board
            || (found->kind == SidebarRow::Kind::divider && m_model.mode() == SidebarMode::active))
            return at;
    }
    return -1;
}

int SidebarListView::selectedBoardRow() const
{
    const int first = boardRowFrom(-1, 1);
    for (int row = first; row >= 0; row = boardRowFrom(row, 1)) {
        if (m_model.index(row).data(SidebarModel::SelectedRole).toBool())
            return row;
    }
    return first;
}

void SidebarListView::focusInEvent(QFocusEvent* event)
{
    // Entering the list lands on the selected board (or the first one). Back
    // from a menu or another window, focus stays on the row it left.
    const SidebarRow* current = m_model.row(currentIndex().row());
    const bool returning = event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason;
    const bool keepsRow = returning && current && current->kind != SidebarRow::Kind::groupSeparator;
    if (!keepsRow && event->reason() != Qt::MouseFocusReason && selectedBoardRow() >= 0)
        setCurrentIndex(m_model.index(selectedBoardRow()));
    QListView::focusInEvent(event);
    showDividerLooks();
}

void SidebarListView::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    showDividerLooks();
}

void SidebarListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    // A divider reached with the keys shows its controls as a hovered one does.
    showDividerLooks();
}

void SidebarListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // The row the keys were on goes (a divider deleted): they go back to the
    // selected board once the rows are gone, not to whichever row is left nearby.
    const int current = currentIndex().row();
    m_currentRowRemoved = current >= start && current <= end;
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void SidebarListView::keyPressEvent(QKeyEvent* event)
{
    const int current = currentIndex().row();
    switch (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier ? event->key() : 0) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End: {
        // Up and Down also stop on the dividers between boards; a board
        // reached is selected at once.
        int row = -1;
        if (event->key() == Qt::Key_Up)
            row = keyRowFrom(current, -1);
        else if (event->key() == Qt::Key_Down)
            row = keyRowFrom(current, 1);
        else if (event->key() == Qt::Key_Home)
            row = boardRowFrom(-1, 1);
        else
            row = boardRowFrom(m_model.rowCount(), -1);
        if (row >= 0) {
            setCurrentIndex(m_model.index(row));
            scrollTo(currentIndex());
            viewport()->update();
            if (m_model.row(row)->kind == SidebarRow::Kind::board)
                emit boardClicked(m_model.row(row)->board);
        }
        event->accept();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (const SidebarRow* row = m_model.row(current); row && row->kind == SidebarRow::Kind::board)
            emit boardClicked(row->board);
        else if (row && row->kind == SidebarRow::Kind::divider)
            openMenuOfCurrentRow(); // a divider's colours and removal
        event->accept();
        return;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void SidebarListView::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click comes through the viewport, in its coordinates; the menu key
    // comes to the list itself and means the current row.
    if (event->reason() != QContextMenuEvent::Mouse) {
        openMenuOfCurrentRow();
        return;
    }
    QMenu* menu = makeContextMenu(indexAt(event->pos()));
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void SidebarListView::openMenuOfCurrentRow()
{
    const QModelIndex index = currentIndex();
    QMenu* menu = makeContextMenu(index);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Below the row's start, so the menu leaves the row it acts on in sight.
    const QRect row = visualRect(index);
    menu->popup(viewport()->mapToGlobal(QPoint(row.left() + 24, row.bottom() + 2)));
    // The entry in use (a divider's colour), else the first, is ready for the arrows and Return.
    QAction* ready = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    for (QAction* action : menu->actions()) {
        if (action->isChecked()) {
            ready = action;
            break;
        }
    }
    if (ready)
        menu->setActiveAction(ready);
}

bool SidebarListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const SidebarRow* row = m_model.row(index.row());
        if (row && row->kind == SidebarRow::Kind::board
            && index.data(SidebarModel::RefreshStateRole).toInt() == int(BoardViewModel::BoardRefreshState::failure)) {
            const QRect body = SidebarRowDelegate::boardRect(visualRect(index), *row,
                                                             index.data(SidebarModel::GapExpandedRole).toBool());
            if (SidebarRowDelegate::badgeRect(body).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), tr("Couldn't sync this board"), viewport());
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::HoverLeave) {
        setHoveredDivider(std::nullopt);
        m_looks->hover().setOnly(std::nullopt);
    }
    return QListView::viewportEvent(event);
}

void SidebarListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    // Over each divider that is, or is on its way to or from, active: its
    // line shortened and its two controls coming in from the trailing edge.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    for (int at = 0; at < m_model.rowCount(); ++at) {
        const SidebarRow* row = m_model.row(at);
        if (row->kind != SidebarRow::Kind::divider)
            continue;
        const qreal activeness = m_looks->activeDivider().level(row->divider.id);
        if (activeness > 0)
            paintDividerControls(painter, visualRect(m_model.index(at)), *row, activeness);
    }
}

void SidebarListView::paintDividerControls(QPainter& painter, const QRect& rect, const SidebarRow& row,
                                           qreal activeness) const
{
    painter.save();
    painter.fillRect(rect, Palette::windowBackground());
    const QColor color = SidebarDividerColors::displayColor(row.divider.color);
    QPainterPath line;
    line.addRoundedRect(QRectF(SidebarRowDelegate::dividerLineRectAt(rect, activeness)), 1, 1);
    painter.fillPath(line, color);
    painter.setOpacity(std::clamp(activeness, 0.0, 1.0));
    painter.translate((1 - activeness) * 16, 0);

    // Colour button: a dot ringed in white over a soft disc of its colour,
    // both stronger and a little larger under the pointer.
    const qreal colorHover = m_looks->controlHover().level(SidebarRowLooks::colorControl(row.divider.id));
    const QRectF colorButton = SidebarRowDelegate::dividerColorButtonRect(rect);
    painter.save();
    const qreal colorScale = 1 + 0.08 * colorHover;
    painter.translate(colorButton.center());
    painter.scale(colorScale, colorScale);
    painter.translate(-colorButton.center());
    QColor disc = color;
    disc.setAlphaF(disc.alphaF() * (0.12 + (0.35 - 0.12) * colorHover));
    painter.setBrush(disc);
    QColor discRing = color;
    discRing.setAlphaF(discRing.alphaF() * (0.35 + (0.85 - 0.35) * colorHover));
    const qreal discWidth = 1 + colorHover;
    painter.setPen(QPen(discRing, discWidth));
    painter.drawEllipse(colorButton.adjusted(discWidth / 2, discWidth / 2, -discWidth / 2, -discWidth / 2));
    const QRectF dot = colorButton.adjusted(5, 5, -5, -5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(dot);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, float(0.7 + 0.2 * colorHover)), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();

    // Delete button: a trash can in a capsule that turns red under the pointer.
    const qreal deleteHover = m_looks->controlHover().level(SidebarRowLooks::deleteControl(row.divider.id));
    const QRectF deleteButton = SidebarRowDelegate::dividerDeleteButtonRect(rect);
    const qreal deleteScale = 1 + 0.06 * deleteHover;
    painter.translate(deleteButton.center());
    painter.scale(deleteScale, deleteScale);
    painter.translate(-deleteButton.center());
    auto mixed = [deleteHover](qreal idleAlpha, qreal hoverAlpha) {
        return Palette::blended(Palette::withAlpha(Palette::secondaryLabel(), idleAlpha), deleteHover,
                                Palette::withAlpha(Palette::systemRed(), hoverAlpha));
    };
    const qreal ringWidth = 1 + deleteHover;
    painter.setBrush(mixed(0.1, 0.25));
    painter.setPen(QPen(mixed(0.25, 0.75), ringWidth));
    painter.drawRoundedRect(deleteButton.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2),
                            deleteButton.height() / 2, deleteButton.height() / 2);
    const QColor tint = mixed(0.75, 0.92);
    const QSize iconSize(12, 12);
    const QPoint iconOrigin = deleteButton.center().toPoint() - QPoint(iconSize.width() / 2, iconSize.height() / 2);
    painter.drawPixmap(QRect(iconOrigin, iconSize),
                       Icons::pixmap(QStringLiteral("trash"), iconSize, tint, devicePixelRatioF()));
    painter.restore();

    // Reached by keys: the ring goes round the line and its controls.
    if (row.divider.id == keyboardDivider()) {
        const QRect line = SidebarRowDelegate::dividerLineRect(rect, true);
        const QRectF band(QPointF(line.left() - 2, deleteButton.top()), QPointF(deleteButton.right(), deleteButton.bottom()));
        AppStyle::paintFocusRing(&painter, band, band.height() / 2);
    }
}

void SidebarListView::startDrag(Qt::DropActions)
{
    const QModelIndex index = m_pressed;
    m_pressed = QPersistentModelIndex();
    const SidebarRow* row = m_model.row(index.row());
    if (!row || row->kind != SidebarRow::Kind::board || row->isArchived || m_model.mode() != SidebarMode::active)
        return;
    auto* mime = new QMimeData;
    BoardTransfer{row->board.id}.writeTo(*mime);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The row as drawn is what travels under the pointer.
    const QRect body = SidebarRowDelegate::boardRect(visualRect(index), *row, false);
    QPixmap image(body.size() * devicePixelRatioF());
    image.setDevicePixelRatio(devicePixelRatioF());
    image.fill(Qt::transparent);
    viewport()->render(&image, QPoint(), QRegion(body));
    drag->setPixmap(image);
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - body.topLeft());
    drag->exec(Qt::MoveAction);
    // Nothing tells a target that the drag it hovered ended elsewhere.
    m_list.clearDragHover();
}

SidebarDrop SidebarListView::dropFor(const QDropEvent* event) const
{
    // Only drags that started in this app are taken; their ids are looked up again on drop.
    if (!event->source() || !event->mimeData())
        return {};
    return SidebarDropTarget::dropAt(*event->mimeData(), placeAt(event->position().toPoint()), m_list);
}

void SidebarListView::showDropHover(const SidebarDrop& drop)
{
    switch (drop.kind) {
    case SidebarDrop::Kind::none:
        m_list.clearDragHover();
        break;
    case SidebarDrop::Kind::insertAbove:
        m_list.updateDropHover(QUuid(), false);
        m_list.updatePendingIndex(drop.section == SidebarSection::local ? SidebarSection::remote : SidebarSection::local,
                                  -1, false);
        m_list.updatePendingIndex(drop.section, drop.boardIndex, true);
        break;
    case SidebarDrop::Kind::moveItemOnto:
        m_list.updateDropHover(drop.boardId, true);
        break;
    }
}

void SidebarListView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (!event->source() || !mime
        || !(mime->hasFormat(BoardTransfer::mimeType()) || mime->hasFormat(ItemTransfer::mimeType()))) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    showDropHover(dropFor(event));
}

void SidebarListView::dragMoveEvent(QDragMoveEvent* event)
{
    const SidebarDrop drop = dropFor(event);
    showDropHover(drop);
    if (drop.kind == SidebarDrop::Kind::none)
        event->ignore();
    else
        event->acceptProposedAction();
    // Scroll when the pointer nears an edge, as the platform's own lists do.
    const int y = event->position().toPoint().y();
    if (y < 16)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 8);
    else if (y > viewport()->height() - 16)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 8);
}

void SidebarListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_list.clearDragHover();
    QListView::dragLeaveEvent(event);
}

void SidebarListView::dropEvent(QDropEvent* event)
{
    const SidebarDrop drop = dropFor(event);
    bool taken = false;
    if (drop.kind == SidebarDrop::Kind::insertAbove && drop.board)
        taken = m_list.handleBoardDrop(drop.section, drop.boardIndex, {*drop.board});
    else if (drop.kind == SidebarDrop::Kind::moveItemOnto && drop.item)
        taken = m_list.handleItemDrop(drop.boardId, {*drop.item});
    // No leave follows a drop, so the hover ends here.
    m_list.clearDragHover();
    if (taken) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace pellor
