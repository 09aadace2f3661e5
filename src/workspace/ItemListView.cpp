#include "workspace/ItemListView.h"

#include "cards/AssigneePickerHeader.h"
#include "cards/AssigneeSelectionMenu.h"
#include "cards/CardContextMenu.h"
#include "cards/ItemCardDelegate.h"
#include "cards/ItemCardViewModel.h"
#include "cards/ItemDetailsView.h"
#include "cards/MemberLabels.h"
#include "model/ItemTransfer.h"
#include "text/EditorView.h"
#include "text/MentionPopoverView.h"
#include "ui/AimedScroll.h"
#include "ui/AnimatedLevel.h"
#include "ui/AppStyle.h"
#include "ui/Palette.h"
#include "ui/Popover.h"
#include "ui/RowMeasurer.h"
#include "workspace/ItemListModel.h"
#include "workspace/ItemRowDelegate.h"
#include "workspace/WorkspaceViewModel.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>

namespace pellor {

namespace {

bool isItemKind(ItemListModel::RowKind kind)
{
    return kind == ItemListModel::RowKind::item || kind == ItemListModel::RowKind::archivedItem;
}

// The rows the keys stop on: the cards and the archived section's header.
bool isKeyStop(ItemListModel::RowKind kind)
{
    return isItemKind(kind) || kind == ItemListModel::RowKind::archivedHeader;
}

} // namespace

ItemListView::ItemListView(WorkspaceViewModel& workspace, QWidget* parent)
    : QListView(parent)
    , m_workspace(workspace)
    , m_model(new ItemListModel(this))
    , m_cards(new ItemCardDelegate(
          workspace.cards(),
          ItemCardDelegate::Access{
              [this](const QModelIndex& index) -> const Item* {
                  if (!index.isValid() || index.model() != m_model || index.row() >= m_model->rowCount())
                      return nullptr;
                  const ItemListModel::Row& row = m_model->row(index.row());
                  return isItemKind(row.kind) ? &row.item : nullptr;
              },
              [](const QRect& row, const QModelIndex& index) {
                  return ItemRowDelegate::cardRect(row, index.data(ItemListModel::IsFirstRole).toBool());
              }},
          this))
    , m_delegate(new ItemRowDelegate(
          [this] {
              ItemColumnViewModel& column = m_workspace.column();
              return ItemRowDelegate::State{column.isArchivedSectionCollapsed(),
                                            column.isArchivedDropTargeted(),
                                            m_archivedDrop->level(),
                                            m_workspace.selectedBoard().isActive,
                                            int(column.activeItems().size())};
          },
          *m_cards, this))
    , m_heights(new RowMeasurer(*this,
                                RowMeasurer::Rows{[this](const QModelIndex& index) {
                                                      return m_delegate->isMeasured(viewport()->width(), index);
                                                  },
                                                  [this](const QModelIndex& index) {
                                                      return m_delegate->measure(viewport()->width(), index);
                                                  }},
                                this))
    , m_copy(new QShortcut(QKeySequence::Copy, this))
    , m_archivedDrop(new AnimatedLevel(Motion::easeInOut(0.15), this))
    , m_scroll(new AimedScroll(verticalScrollBar(), this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // Cards start their own drags (the list has no selection to drag).
    setDragEnabled(false);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDefaultDropAction(Qt::MoveAction);
    setUniformItemSizes(false);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(24);
    // A wheel step or a jump brings rows into sight (measured before they
    // show) and moves the cards under a resting pointer.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_heights->measureRowsInSight();
        refreshHoverFromPointer();
    });
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Palette::mainContentBackground());
    colours.setColor(QPalette::Window, Palette::mainContentBackground());
    setPalette(colours);
    viewport()->setAutoFillBackground(true);

    m_copy->setContext(Qt::WindowShortcut);
    connect(m_copy, &QShortcut::activated, this, [this] { m_workspace.copyHoveredItem(); });

    // The working animation redraws at most 60 times a second, only while shown.
    m_workingFrame.setInterval(16);
    connect(&m_workingFrame, &QTimer::timeout, this, [this] {
        const QList<QUuid> working = m_workspace.cards().cardsWithOverlay();
        bool any = false;
        for (const QUuid& id : working) {
            if (m_workspace.cards().state(id).magicState.isWorking) {
                any = true;
                viewport()->update(cardRectOf(id));
            }
        }
        if (!any)
            m_workingFrame.stop();
    });

    ItemColumnViewModel& column = m_workspace.column();
    ItemCardViewModel& cards = m_workspace.cards();
    connect(&column, &ItemColumnViewModel::rowsChanged, this, [this] { showRows(false); });
    connect(&column, &ItemColumnViewModel::hoveredItemIdChanged, this, [this] {
        updateCopyShortcut();
        viewport()->update();
    });
    connect(&column, &ItemColumnViewModel::editingItemIdChanged, this, [this] {
        updateCopyShortcut();
        // However the edit began (a key, a double click, a menu), the keys go
        // on from that card once its editor closes.
        if (const std::optional<QUuid> editing = m_workspace.column().editingItemId()) {
            if (const QModelIndex index = m_model->indexOfItem(*editing); index.isValid())
                makeCurrent(index);
        }
        syncCardWidgets();
    });
    connect(&column, &ItemColumnViewModel::archivedDropTargetedChanged, this,
            [this] { m_archivedDrop->setOn(m_workspace.column().isArchivedDropTargeted()); });
    connect(m_archivedDrop, &AnimatedLevel::changed, viewport(), qOverload<>(&QWidget::update));
    connect(&cards, &ItemCardViewModel::cardChanged, this, &ItemListView::cardChanged);
    connect(&cards, &ItemCardViewModel::detailsRequested, this, &ItemListView::showDetails);
    connect(&cards, &ItemCardViewModel::assigneePickerRequested, this, &ItemListView::showAssigneePicker);
    connect(m_cards, &ItemCardDelegate::linkActivated, this, [this](const QUrl& url) { m_links.open(url); });
    // The cards' looks and heights on their way: a fade repaints its card, a
    // height step lays out its row again (the rows below slide with it).
    ItemCardLooks& looks = m_cards->looks();
    connect(&looks, &ItemCardLooks::repaintNeeded, this, [this](const QUuid& itemId) {
        // The highlight's shadow reaches past the card.
        viewport()->update(cardRectOf(itemId).adjusted(-12, -12, 12, 20));
    });
    connect(&looks, &ItemCardLooks::heightStepped, this, &ItemListView::relayOutCard);
    connect(&looks, &ItemCardLooks::presenceStepped, this, &ItemListView::archivedRowMoved);
    connect(m_delegate, &ItemRowDelegate::footerStepped, m_heights, &RowMeasurer::relayout);
    connect(m_cards, &ItemCardDelegate::editorResized, this, &ItemListView::relayOutCard);
    connect(&m_workspace, &WorkspaceViewModel::highlightedItemIdChanged, this,
            [this] { m_cards->looks().showHighlight(m_workspace.highlightedItemId()); });
    connect(&m_workspace, &WorkspaceViewModel::scrollToItemRequested, this, [this](const QUuid& itemId) {
        // The item the user just added or changed comes into sight, and the keys go on from it.
        if (const QModelIndex index = m_model->indexOfItem(itemId); index.isValid())
            makeCurrent(index);
        scrollToItem(itemId);
    });
    connect(&m_workspace, &WorkspaceViewModel::boardChanged, this, [this] {
        if (m_cards->setMembers(m_workspace.selectedBoard().users))
            m_heights->rowsChanged(); // mentions are laid out anew
        m_model->setDragEnabled(m_workspace.selectedBoard().isActive);
        viewport()->update();
    });
    m_cards->setMembers(m_workspace.selectedBoard().users);
    m_model->setDragEnabled(m_workspace.selectedBoard().isActive);
    updateCopyShortcut();
    showRows(true);
}

void ItemListView::setNotifications(AppNotifications* notifications)
{
    m_cards->setNotifications(notifications);
}

void ItemListView::showRows(bool startOver)
{
    ItemColumnViewModel& column = m_workspace.column();
    // Another board or tab starts the column over, at its top.
    const QUuid boardId = m_workspace.selectedBoard().id;
    if (boardId != m_shownBoardId || column.tab() != m_shownTab) {
        startOver = true;
        m_shownBoardId = boardId;
        m_shownTab = column.tab();
    }
    QList<ItemListModel::Row> rows;
    // The revealed rows, read in place: a long column is not copied twice.
    const QList<Item>& active = column.activeItems();
    const qsizetype visible = std::min<qsizetype>(column.visibleItemCount(), active.size());
    rows.reserve(visible + column.archivedItems().size() + 3);
    for (qsizetype at = 0; at < visible; ++at)
        rows.append({ItemListModel::RowKind::item, active.at(at), 0, rows.isEmpty()});
    if (column.isLoadingMore())
        rows.append({ItemListModel::RowKind::loading, {}, 0, false});
    if (column.showsArchivedSection()) {
        rows.append({ItemListModel::RowKind::archivedHeader, {}, int(column.archivedItems().size()), false});
        for (const Item& item : shownArchivedItems(startOver))
            rows.append({ItemListModel::RowKind::archivedItem, item, 0, false});
    } else {
        m_archivedOpen = false;
        m_leavingArchived.clear();
    }
    rows.append({ItemListModel::RowKind::footer, {}, m_bottomPadding, false});
    if (startOver) {
        m_cards->looks().heights().clear();
        m_model->reset(rows);
        scrollToTop();
    } else
        m_model->apply(rows);
    // Changed rows keep their place and their last height until measured:
    // at once in sight, between turns elsewhere.
    m_heights->rowsChanged();
    keepCurrentOnAStop();
    syncCardWidgets();
    // Rows moved under a resting pointer: the card under it is the hovered one now.
    refreshHoverFromPointer();
}

void ItemListView::keepCurrentOnAStop()
{
    // Rows that come and go under the current one (the card archived, a page
    // added, the space below resized) must not leave the keys on a row they
    // cannot stop on: the nearest card above (or below) takes over. A new
    // tab or board starts at its first card while the list has focus.
    int current = currentIndex().row();
    if (current < 0) {
        if (!hasFocus() || m_model->rowCount() == 0)
            return;
        current = 0;
        if (isKeyStop(m_model->row(current).kind)) {
            makeCurrent(m_model->index(current));
            return;
        }
    } else if (isKeyStop(m_model->row(current).kind)) {
        return;
    }
    for (int step : {-1, 1}) {
        for (int row = current + step; row >= 0 && row < m_model->rowCount(); row += step) {
            if (isKeyStop(m_model->row(row).kind)) {
                makeCurrent(m_model->index(row));
                return;
            }
        }
    }
    makeCurrent({});
}

void ItemListView::makeCurrent(const QModelIndex& index)
{
    // An item view scrolls a new current row into sight at once. Only the
    // arrows and Tab move the view to where the keys go; a row made current
    // by anything else is in sight already, or on its way there on a spring.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    setCurrentIndex(index);
    setAutoScroll(scrolls);
}

void ItemListView::setBottomPadding(int padding)
{
    if (m_bottomPadding == padding)
        return;
    m_bottomPadding = padding;
    // The room below the last row moves with the composer; the rows above
    // it stay as they are.
    m_delegate->moveFooterTo(padding);
    m_model->setFooterHeight(padding);
}

QList<Item> ItemListView::shownArchivedItems(bool startOver)
{
    ItemColumnViewModel& column = m_workspace.column();
    const bool open = !column.isArchivedSectionCollapsed();
    KeyedLevels& absence = m_cards->looks().absence();
    if (startOver) {
        m_leavingArchived.clear();
    } else if (open && !m_archivedOpen) {
        // Opening: the archived rows come in from the header down.
        m_leavingArchived.clear();
        for (const Item& item : column.archivedItems()) {
            absence.jump(item.id, true);
            absence.setOn(item.id, false);
        }
    } else if (!open && m_archivedOpen) {
        // Closing: they stay while they go, then leave the list.
        m_leavingArchived = column.archivedItems();
        for (const Item& item : std::as_const(m_leavingArchived))
            absence.setOn(item.id, true);
    }
    m_archivedOpen = open;
    if (open)
        return column.archivedItems();
    // Those still on their way out; archived meanwhile or not, only the ones shown go.
    QList<Item> leaving;
    for (const Item& item : std::as_const(m_leavingArchived)) {
        if (absence.level(item.id) < 1.0)
            leaving.append(item);
    }
    m_leavingArchived = leaving;
    return leaving;
}

void ItemListView::archivedRowMoved(const QUuid& itemId)
{
    relayOutCard(itemId);
    // The last row gone, the closed section drops them.
    const bool leaving = std::any_of(m_leavingArchived.cbegin(), m_leavingArchived.cend(),
                                     [&](const Item& item) { return item.id == itemId; });
    // Rows that finish together are dropped together, in one rebuild.
    if (leaving && m_cards->looks().absence().level(itemId) >= 1.0 && !m_dropLeavingQueued) {
        m_dropLeavingQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_dropLeavingQueued = false;
                showRows(false);
            },
            Qt::QueuedConnection);
    }
}

void ItemListView::scrollToItem(const QUuid& itemId)
{
    const QModelIndex index = m_model->indexOfItem(itemId);
    if (!index.isValid())
        return;
    // The row's top (its spacer included) comes to the top of the area.
    springToRow(index, [](const QRect& row) { return row.top(); });
}

void ItemListView::bringIntoSight(const QModelIndex& index)
{
    // As little scrolling as shows the whole card above the space kept for
    // the composer (clear of the add button), its top first.
    springToRow(index, [this](const QRect& row) {
        const int height = viewport()->height() - std::min(m_bottomPadding, viewport()->height() / 2);
        if (row.top() < 0)
            return row.top();
        if (row.bottom() >= height)
            return std::min(row.top(), row.bottom() + 1 - height);
        return 0;
    });
}

void ItemListView::springToRow(const QModelIndex& index, std::function<int(const QRect& row)> offset)
{
    // On the highlight's spring. Rows measured on the way (or a card growing
    // into its editor) move the row, so it is aimed at again at every step;
    // a second request on the way sets off from where the list stands.
    const QPersistentModelIndex row(index);
    m_scroll->start(
        [this, row, offset = std::move(offset)] {
            QScrollBar* bar = verticalScrollBar();
            if (!row.isValid())
                return bar->value();
            return std::clamp(bar->value() + offset(visualRect(row)), bar->minimum(), bar->maximum());
        },
        Motion::spring(0.3, 0.78));
}

const Item* ItemListView::itemOf(const QUuid& itemId) const
{
    const int row = m_model->rowOfItem(itemId);
    if (row < 0)
        return nullptr;
    const ItemListModel::Row& found = m_model->row(row);
    return isItemKind(found.kind) ? &found.item : nullptr;
}

QRect ItemListView::cardRectOf(const QUuid& itemId) const
{
    const QModelIndex index = m_model->indexOfItem(itemId);
    if (!index.isValid())
        return {};
    return ItemRowDelegate::cardRect(visualRect(index), m_model->row(index.row()).isFirst);
}

QSize ItemListView::minimumSizeHint() const
{
    QSize least = QListView::minimumSizeHint();
    for (auto open = m_openWidgets.cbegin(); open != m_openWidgets.cend(); ++open) {
        const auto* editor = qobject_cast<const EditorView*>(cardWidget(open.key()));
        if (!editor)
            continue;
        // Around the card: the list's own margins, its frame and scroll bar.
        const int aroundCard = width() - cardRectOf(open.key()).width();
        const QMargins inset = ItemCardDelegate::inlineEditorInset;
        least.setWidth(
            std::max(least.width(), editor->minimumSizeHint().width() + inset.left() + inset.right() + aroundCard));
    }
    return least;
}

QWidget* ItemListView::cardWidget(const QUuid& itemId) const
{
    const auto open = m_openWidgets.constFind(itemId);
    if (open == m_openWidgets.cend() || !open->first.isValid())
        return nullptr;
    return indexWidget(open->first);
}

bool ItemListView::isOverArchivedHeader(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() && m_model->row(index.row()).kind == ItemListModel::RowKind::archivedHeader;
}

const Item* ItemListView::cardItemAt(const QPoint& point, QRect* card) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return nullptr;
    const ItemListModel::Row& row = m_model->row(index.row());
    if (!isItemKind(row.kind))
        return nullptr;
    const QRect rect = ItemRowDelegate::cardRect(visualRect(index), row.isFirst);
    if (!rect.contains(point))
        return nullptr;
    if (card)
        *card = rect;
    return &row.item;
}

// ---- Pointer --------------------------------------------------------------------------------

void ItemListView::setHoveredCard(const std::optional<QUuid>& itemId)
{
    if (m_hoveredCard == itemId)
        return;
    ItemCardViewModel& cards = m_workspace.cards();
    const std::optional<QUuid> previous = m_hoveredCard;
    m_hoveredCard = itemId;
    // A card that left the rows is told too, so it shows no hover wherever it appears next.
    if (previous)
        cards.pointerLeft(*previous);
    if (itemId) {
        if (const Item* item = itemOf(*itemId))
            cards.pointerEntered(*item);
    }
}

void ItemListView::updateHover(const QPoint& point)
{
    QRect card;
    const Item* item = cardItemAt(point, &card);
    setHoveredCard(item ? std::optional<QUuid>(item->id) : std::nullopt);
    if (item) {
        const bool onButton = m_cards->hitTest(card, *item, point) == ItemCardDelegate::Part::assigneeButton;
        m_workspace.cards().setHoveringAssigneeButton(item->id, onButton);
        const ItemCardDelegate::Part part = m_cards->hitTest(card, *item, point);
        const bool onText = part == ItemCardDelegate::Part::link || part == ItemCardDelegate::Part::mention;
        viewport()->setCursor(onButton || onText ? Qt::PointingHandCursor : Qt::ArrowCursor);
    } else {
        viewport()->unsetCursor();
    }
}

std::optional<QPoint> ItemListView::pointerInViewport() const
{
    if (!viewport()->isVisible())
        return std::nullopt;
    const QPoint global = QCursor::pos();
    const QPoint point = viewport()->mapFromGlobal(global);
    if (!viewport()->rect().contains(point))
        return std::nullopt;
    // A popup or another window over the list keeps the pointer off the cards.
    if (QApplication::activePopupWidget())
        return std::nullopt;
    const QWidget* under = QApplication::widgetAt(global);
    if (under && under != viewport() && !viewport()->isAncestorOf(under))
        return std::nullopt;
    return point;
}

void ItemListView::refreshHoverFromPointer()
{
    const std::optional<QPoint> point = pointerInViewport();
    if (!point) {
        setHoveredCard(std::nullopt);
        return;
    }
    // Hit tests need the rows where they are now, not where the next paint puts them.
    executeDelayedItemsLayout();
    updateHover(*point);
}

void ItemListView::updateCopyShortcut()
{
    m_copy->setEnabled(m_workspace.column().isCopyShortcutAvailable());
}

void ItemListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    updateHover(point);
    // A card being dragged: the list starts the drag itself, with the card's payload.
    if (m_pressedCard && (event->buttons() & Qt::LeftButton)
        && (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        startDrag(Qt::MoveAction);
        m_pressedCard.reset();
        return;
    }
    QListView::mouseMoveEvent(event);
}

void ItemListView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    m_pressedCard.reset();
    setProperty(ItemCardDelegate::keyboardFocusProperty, false);
    if (event->button() == Qt::LeftButton && isOverArchivedHeader(point)) {
        m_workspace.column().toggleArchivedSection();
        event->accept();
        return;
    }
    QRect card;
    const Item* item = cardItemAt(point, &card);
    if (item && event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        makeCurrent(m_model->indexOfItem(item->id));
        QUrl link;
        MentionRange mention;
        switch (m_cards->hitTest(card, *item, point, &link, &mention)) {
        case ItemCardDelegate::Part::assigneeButton:
            m_workspace.cards().toggleAssigneePicker(*item);
            event->accept();
            return;
        case ItemCardDelegate::Part::link:
            emit m_cards->linkActivated(link);
            event->accept();
            return;
        case ItemCardDelegate::Part::mention:
            showMentionCard(card, *item, mention);
            event->accept();
            return;
        default:
            break;
        }
        m_pressedCard = item->id;
        m_pressPoint = point;
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void ItemListView::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<QUuid> pressed = m_pressedCard;
    m_pressedCard.reset();
    if (pressed && event->button() == Qt::LeftButton) {
        const Item* item = cardItemAt(event->position().toPoint());
        if (item && item->id == *pressed)
            m_workspace.cards().click(*item);
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void ItemListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const Item* item = event->button() == Qt::LeftButton ? cardItemAt(event->position().toPoint()) : nullptr;
    if (item) {
        if (!m_workspace.cards().isEditing(*item))
            m_workspace.cards().startEditing(*item, item->content);
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void ItemListView::leaveEvent(QEvent* event)
{
    setHoveredCard(std::nullopt);
    m_workspace.column().setHoveredItemId(std::nullopt);
    QListView::leaveEvent(event);
}

// ---- Keyboard and menu ----------------------------------------------------------------------------

void ItemListView::keyPressEvent(QKeyEvent* event)
{
    const bool ringShown = property(ItemCardDelegate::keyboardFocusProperty).toBool();
    setProperty(ItemCardDelegate::keyboardFocusProperty, true);
    viewport()->update();
    const QModelIndex current = currentIndex();
    // The first arrow after the pointer (or at start) shows where the keys
    // are, on the card they are on, rather than moving past it unseen.
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (!ringShown && arrow && current.isValid() && isKeyStop(m_model->row(current.row()).kind)
        && viewport()->rect().intersects(visualRect(current)))
        return;
    const bool onHeader = current.isValid() && m_model->row(current.row()).kind == ItemListModel::RowKind::archivedHeader;
    const bool opens = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (onHeader && opens && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        m_workspace.column().toggleArchivedSection();
        return;
    }
    const Item* item = current.isValid() && isItemKind(m_model->row(current.row()).kind)
        ? &m_model->row(current.row()).item
        : nullptr;
    if (item && event->modifiers() == Qt::NoModifier) {
        ItemCardViewModel& cards = m_workspace.cards();
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A card whose editor is open (left with Ctrl+Shift+Tab) takes the keys back into it.
            if (auto* editor = cards.isEditing(*item) ? qobject_cast<EditorView*>(cardWidget(item->id)) : nullptr)
                editor->setEditorFocused(true);
            else
                cards.startEditing(*item, item->content);
            return;
        case Qt::Key_Space:
            // Whether the text is long enough to open is known once it is measured.
            if (!m_delegate->isMeasured(viewport()->width(), current))
                m_delegate->measure(viewport()->width(), current);
            cards.click(*item);
            return;
        case Qt::Key_A:
            cards.toggleAssigneePicker(*item);
            return;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

void ItemListView::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
        setProperty(ItemCardDelegate::keyboardFocusProperty, true);
        // Tab lands on a card (or the archived header) in sight: the current
        // one, else the first one shown.
        const QModelIndex current = currentIndex();
        const bool currentShown = current.isValid() && isKeyStop(m_model->row(current.row()).kind)
            && viewport()->rect().intersects(visualRect(current));
        if (!currentShown) {
            for (int row = 0; row < m_model->rowCount(); ++row) {
                const QModelIndex index = m_model->index(row);
                if (isKeyStop(m_model->row(row).kind) && viewport()->rect().intersects(visualRect(index))) {
                    setCurrentIndex(index);
                    break;
                }
            }
        }
    }
    QListView::focusInEvent(event);
    viewport()->update();
}

void ItemListView::paintEvent(QPaintEvent* event)
{
    // Whatever brought rows into sight, none shows at a height it does not have.
    m_heights->layOutPending();
    m_heights->measureRowsInSight();
    QListView::paintEvent(event);
    // With nothing to stop on (an empty tab), the ring goes round the column itself.
    if (!hasFocus() || !property(ItemCardDelegate::keyboardFocusProperty).toBool())
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (isKeyStop(m_model->row(row).kind))
            return;
    }
    // It stops above the space kept for the composer, clear of the add button.
    QPainter painter(viewport());
    const int bottom = std::min(m_bottomPadding, viewport()->height() / 2);
    const QRect column = viewport()->rect().adjusted(ItemRowDelegate::horizontalPadding, ItemRowDelegate::firstRowSpacer,
                                                     -ItemRowDelegate::horizontalPadding, -bottom);
    AppStyle::paintFocusRing(&painter, QRectF(column), 8);
}

void ItemListView::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

void ItemListView::contextMenuEvent(QContextMenuEvent* event)
{
    const Item* item = nullptr;
    QPoint point = event->pos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        item = cardItemAt(point);
    } else if (currentIndex().isValid() && isItemKind(m_model->row(currentIndex().row()).kind)) {
        item = &m_model->row(currentIndex().row()).item;
        const QRect card = cardRectOf(item->id);
        point = QPoint(card.left() + 24, card.top() + std::min(card.height(), 32));
    }
    if (!item) {
        QListView::contextMenuEvent(event);
        return;
    }
    openContextMenu(item->id, point);
    event->accept();
}

void ItemListView::openContextMenu(const QUuid& itemId, const QPoint& viewportPoint)
{
    const Item* item = itemOf(itemId);
    if (!item)
        return;
    ItemCardViewModel& cards = m_workspace.cards();
    CardContextMenu menu(cards.menu(*item), this);
    std::optional<CardMenuModel::Action> chosen;
    connect(&menu, &CardContextMenu::chosen, this, [&chosen](CardMenuModel::Action action) { chosen = action; });
    menu.exec(viewport()->mapToGlobal(viewportPoint));
    // The item may have changed while the menu was open: act on what is listed now.
    if (chosen) {
        if (const Item* current = itemOf(itemId))
            cards.trigger(*current, *chosen);
    }
}

// ---- Drag and drop ---------------------------------------------------------------------------------

QMimeData* ItemListView::dragPayload(const QUuid& itemId) const
{
    const Item* item = itemOf(itemId);
    if (!item || !m_workspace.cards().isDragSource(*item))
        return nullptr;
    auto* mime = new QMimeData;
    ItemTransfer::fromItem(*item).writeTo(*mime);
    return mime;
}

void ItemListView::startDrag(Qt::DropActions)
{
    if (!m_pressedCard)
        return;
    QMimeData* mime = dragPayload(*m_pressedCard);
    if (!mime)
        return;
    const Item* item = itemOf(*m_pressedCard);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QPixmap preview = ItemCardDelegate::dragPreview(*item, devicePixelRatioF());
    drag->setPixmap(preview);
    drag->setHotSpot(QPoint(30, 12));
    drag->exec(Qt::MoveAction);
}

void ItemListView::setDropTarget(const std::optional<QUuid>& itemId, const std::optional<ItemTransfer>& dragged)
{
    ItemCardViewModel& cards = m_workspace.cards();
    if (m_dropTarget && m_dropTarget != itemId) {
        if (const Item* item = itemOf(*m_dropTarget))
            cards.dragLeft(*item);
    }
    m_dropTarget = itemId;
    if (itemId) {
        if (const Item* item = itemOf(*itemId))
            cards.dragEntered(*item, dragged);
    }
}

void ItemListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(ItemTransfer::mimeType()) && m_workspace.selectedBoard().isActive)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ItemListView::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint point = event->position().toPoint();
    const bool active = m_workspace.selectedBoard().isActive;
    const bool onHeader = active && isOverArchivedHeader(point);
    m_workspace.column().setArchivedDropTargeted(onHeader);
    if (onHeader) {
        setDropTarget(std::nullopt, std::nullopt);
        event->acceptProposedAction();
        return;
    }
    const Item* item = active ? cardItemAt(point) : nullptr;
    if (item && m_workspace.cards().isDragSource(*item)) {
        const std::optional<ItemTransfer> dragged = ItemTransfer::readFrom(*event->mimeData());
        setDropTarget(item->id, dragged);
        if (dragged && dragged->itemId == item->id)
            event->ignore(); // a card over itself
        else
            event->acceptProposedAction();
        return;
    }
    setDropTarget(std::nullopt, std::nullopt);
    event->ignore();
}

void ItemListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_workspace.column().setArchivedDropTargeted(false);
    setDropTarget(std::nullopt, std::nullopt);
    QListView::dragLeaveEvent(event);
}

void ItemListView::dropEvent(QDropEvent* event)
{
    const QPoint point = event->position().toPoint();
    const bool active = m_workspace.selectedBoard().isActive;
    const std::optional<ItemTransfer> dropped = ItemTransfer::readFrom(*event->mimeData());
    bool taken = false;
    if (active && isOverArchivedHeader(point)) {
        taken = m_workspace.dropOnArchivedSection(dropped);
    } else if (const Item* item = active ? cardItemAt(point) : nullptr) {
        QList<ItemTransfer> payloads;
        if (dropped)
            payloads.append(*dropped);
        taken = m_workspace.cards().drop(*item, payloads);
    }
    if (taken)
        event->acceptProposedAction();
    else
        event->ignore();
    m_workspace.column().setArchivedDropTargeted(false);
    setDropTarget(std::nullopt, std::nullopt);
}

// ---- Card widgets and popovers ------------------------------------------------------------------------

void ItemListView::relayOutCard(const QUuid& itemId)
{
    // A step of a row on its way: the list lays out again at once, the first
    // row in sight held in its place, so only the rows below it move.
    if (m_model->indexOfItem(itemId).isValid())
        m_heights->relayout();
}

void ItemListView::cardChanged(const QUuid& itemId)
{
    // The card's looks move towards its new state, its height too.
    m_cards->looks().follow(itemId, m_workspace.cards().state(itemId));
    if (const Item* item = itemOf(itemId))
        m_cards->moveCardHeight(*item);
    relayOutCard(itemId);
    syncCardWidgets();
    if (m_workspace.cards().state(itemId).magicState.isWorking && !m_workingFrame.isActive())
        m_workingFrame.start();
    viewport()->update();
}

void ItemListView::syncCardWidgets()
{
    ItemCardViewModel& cards = m_workspace.cards();
    // Close what no card needs any more, or needs of another kind.
    for (auto it = m_openWidgets.begin(); it != m_openWidgets.end();) {
        const Item* item = itemOf(it.key());
        const int wanted = item ? int(m_cards->editorKind(*item)) : int(ItemCardDelegate::EditorKind::none);
        if (it->first.isValid() && wanted == it->second) {
            ++it;
            continue;
        }
        const bool hadFocus = it->first.isValid() && indexWidget(it->first)
            && indexWidget(it->first)->isAncestorOf(QApplication::focusWidget());
        if (it->first.isValid()) {
            // An answered proposal fades from the card rather than vanish.
            if (QWidget* widget = indexWidget(it->first); widget && item
                && it->second == int(ItemCardDelegate::EditorKind::proposal))
                m_cards->looks().proposalLeaves(item->id, widget->grab());
            closePersistentEditor(it->first);
            if (item)
                m_cards->moveCardHeight(*item);
            emit m_delegate->sizeHintChanged(it->first);
        }
        it = m_openWidgets.erase(it);
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
    }
    QList<QUuid> wanted = cards.cardsWithOverlay();
    if (const std::optional<QUuid> editing = m_workspace.column().editingItemId())
        wanted.prepend(*editing);
    for (const QUuid& id : wanted) {
        if (m_openWidgets.contains(id))
            continue;
        const Item* item = itemOf(id);
        if (!item)
            continue;
        const ItemCardDelegate::EditorKind kind = m_cards->editorKind(*item);
        if (kind == ItemCardDelegate::EditorKind::none)
            continue;
        const QModelIndex index = m_model->indexOfItem(id);
        openPersistentEditor(index);
        m_openWidgets.insert(id, {QPersistentModelIndex(index), int(kind)});
        // The card grows into its editor (or proposal) from the height it shows.
        m_cards->moveCardHeight(*item);
        emit m_delegate->sizeHintChanged(index);
        if (kind == ItemCardDelegate::EditorKind::inlineEditor) {
            bringIntoSight(index);
            // The workspace makes room for the editor's footer.
            updateGeometry();
        }
    }
}

void ItemListView::showAssigneePicker(const QUuid& itemId)
{
    const Item* item = itemOf(itemId);
    if (!item)
        return;
    if (m_assigneePopover)
        m_assigneePopover->deleteLater();
    ItemCardViewModel& cards = m_workspace.cards();
    auto* popover = new Popover(this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    m_assigneePopover = popover;
    const QList<BoardUser> users = cards.sortedBoardUsers();
    auto choose = [this, itemId, popover](const std::optional<QUuid>& assignee) {
        if (const Item* current = itemOf(itemId))
            m_workspace.cards().updateAssignee(*current, assignee);
        popover->close();
    };
    AssigneeSelectionMenu::Config config;
    config.users = users;
    config.selectedUserId = item->assignee;
    config.currentUserId = m_workspace.currentUserId();
    config.onSelect = [choose](const QUuid& userId) { choose(userId); };
    config.displayName = [](const BoardUser& user) { return MemberLabels::displayLabel(user); };
    config.emptyMessage = QStringLiteral("No board users yet");
    auto* header = AssigneePickerHeader::removeAssignee(!users.isEmpty(), [choose] { choose(std::nullopt); });
    auto* menu = new AssigneeSelectionMenu(config, header, item->assignee.has_value());
    popover->setContentWidget(menu);
    connect(popover, &Popover::closed, this, [this, itemId] { m_workspace.cards().setShowingAssigneePicker(itemId, false); });
    const QRect card = cardRectOf(itemId);
    const QRectF button = ItemCardDelegate::assigneeButtonRect(QRectF(card));
    popover->showAnchored(viewport(), button.toAlignedRect(), Popover::Edge::Below);
}

void ItemListView::showDetails(const QUuid& itemId)
{
    const Item* item = itemOf(itemId);
    if (!item)
        return;
    if (m_detailsPopover)
        m_detailsPopover->deleteLater();
    auto* popover = new Popover(this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    m_detailsPopover = popover;
    popover->setContentWidget(new ItemDetailsView(*item));
    connect(popover, &Popover::closed, this, [this, itemId] { m_workspace.cards().setShowingMetadata(itemId, false); });
    popover->showAnchored(viewport(), cardRectOf(itemId), Popover::Edge::Below);
}

void ItemListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Row heights depend on the width (the scroll bar coming or going
    // changes it too): every text is laid out anew.
    if (viewport()->width() != m_lastWidth) {
        m_lastWidth = viewport()->width();
        m_heights->rowsChanged();
    }
}

void ItemListView::showMentionCard(const QRect& card, const Item& item, const MentionRange& mention)
{
    // One member card at a time, below the clicked mention.
    if (m_mentionPopover)
        m_mentionPopover->close();
    const QRectF local = m_cards->mentionRect(card, item, mention);
    m_mentionPopover = MentionPopoverView::showBelow(mention.user, viewport(), local.toAlignedRect());
}

} // namespace pellor
