#include "workspace/FloatingNewItemComposer.h"

#include "text/EditorView.h"
#include "ui/AnimatedLevel.h"
#include "ui/Animations.h"
#include "ui/AppStyle.h"
#include "ui/KeyboardFocusRing.h"
#include "ui/Palette.h"
#include "ui/ScaleFade.h"

#include <QEnterEvent>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace pellor {

ComposerAddButton::ComposerAddButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_hover(AnimatedLevel::repainting(this, Motion::hoverHighlight()))
{
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; the ring goes round the circle, not the shadow's margin.
    setFocusPolicy(Qt::TabFocus);
    setProperty(KeyboardFocusRing::ownRingProperty, true);
    setAccessibleName(tr("Add new item"));
    setFixedSize(sizeHint());
}

void ComposerAddButton::setTint(const QColor& tint)
{
    m_tint = tint;
    update();
}

bool ComposerAddButton::hitButton(const QPoint& pos) const
{
    const QPointF centre = QRectF(rect()).center();
    const QPointF offset = QPointF(pos) - centre;
    return offset.x() * offset.x() + offset.y() * offset.y() <= (diameter / 2.0) * (diameter / 2.0);
}

void ComposerAddButton::enterEvent(QEnterEvent* event)
{
    m_hover->setOn(true);
    QAbstractButton::enterEvent(event);
}

void ComposerAddButton::leaveEvent(QEvent* event)
{
    m_hover->setOn(false);
    QAbstractButton::leaveEvent(event);
}

void ComposerAddButton::setPresence(qreal presence)
{
    if (m_presence == presence)
        return;
    m_presence = presence;
    update();
}

void ComposerAddButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(shadowMargin, shadowMargin - 6, diameter, diameter);
    // Coming or going: scaled about the circle's centre from 0.6, faded.
    ScaleFade::apply(painter, circle, m_presence, 0.6);

    // A soft shadow below the circle.
    QRadialGradient shadow(circle.center() + QPointF(0, 10), diameter / 2.0 + 14);
    shadow.setColorAt(0.6, QColor(0, 0, 0, qRound(255 * 0.18)));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(circle.center() + QPointF(0, 10), diameter / 2.0 + 14, diameter / 2.0 + 14);

    QColor fill = m_tint.isValid() ? m_tint : Palette::accentColor();
    if (!isEnabled())
        fill = Palette::withAlpha(Palette::systemGray(), 0.6);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    if (m_hover->level() > 0 && isEnabled()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::withAlpha(Qt::white, 0.95 * m_hover->level()), 2));
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    if (KeyboardFocusRing::showsFocusOf(this)) {
        // The fill is often the ring's own orange (In Progress): a band of the
        // column's colour keeps the ring apart from it.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::mainContentBackground(), 4));
        painter.drawEllipse(circle.adjusted(-2, -2, 2, 2));
        AppStyle::paintFocusRing(&painter, circle.adjusted(-3, -3, 3, 3), diameter / 2.0 + 3);
    }
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = circle.center();
    painter.drawLine(QPointF(c.x() - 8, c.y()), QPointF(c.x() + 8, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - 8), QPointF(c.x(), c.y() + 8));
}

FloatingNewItemComposer::FloatingNewItemComposer(AppNotifications* notifications, QWidget* parent)
    : QWidget(parent)
    , m_button(new ComposerAddButton(this))
    , m_editorFrame(new QWidget(this))
    , m_notifications(notifications)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_editorFrame->hide();
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_boardEnabled)
            emit beginRequested();
    });
    setBoardEnabled(true);
}

EditorView* FloatingNewItemComposer::editor()
{
    if (m_editor)
        return m_editor;
    // Built on first use: most starts never open the composer, and the
    // window paints sooner without it.
    EditorView::Options options =
        EditorView::Options::withAllTools(EditorViewModel::Mode::Create, EditorView::Presentation::Floating);
    options.maxCharacters = maxCharacters;
    options.mentionCandidates = m_boardUsers;
    m_editor = m_notifications ? new EditorView(options, *m_notifications, m_editorFrame)
                               : new EditorView(options, m_editorFrame);
    // A taller editor (the mention row coming in) moves the composer up with it.
    m_editor->installEventFilter(this);
    connect(m_editor, &EditorView::submitted, this, &FloatingNewItemComposer::submitted);
    connect(m_editor, &EditorView::cancelled, this, &FloatingNewItemComposer::cancelled);
    connect(m_editor, &EditorView::textChanged, this, &FloatingNewItemComposer::draftEdited);
    // The workspace keeps room for it from now on.
    updateGeometry();
    return m_editor;
}

QSize FloatingNewItemComposer::minimumSizeHint() const
{
    const QSize circle(ComposerAddButton::diameter, ComposerAddButton::diameter);
    if (!m_editor)
        return circle;
    return circle.expandedTo(QSize(m_editor->minimumSizeHint().width(), 0));
}

void FloatingNewItemComposer::setArea(const QRect& area)
{
    m_area = area;
    layOut();
}

void FloatingNewItemComposer::setComposerVisible(bool visible)
{
    if (m_composerVisible == visible)
        return;
    m_composerVisible = visible;
    if (visible) {
        editor();
        layOut();
        m_editor->setEditorFocused(true);
    } else if (m_editor) {
        m_editor->setEditorFocused(false);
    }
    // A change on the way (a board switch during opening) sets off from where the first stands.
    Animations::animate(this, "openness", visible ? 1.0 : 0.0, Motion::spring(0.26, 0.88), [this] { settled(); });
}

void FloatingNewItemComposer::setOpenness(qreal openness)
{
    m_openness = openness;
    layOut();
}

void FloatingNewItemComposer::settled()
{
    layOut();
    if (m_composerVisible && m_editor && isVisible())
        m_editor->setEditorFocused(true);
}

QRect FloatingNewItemComposer::buttonFrame() const
{
    // The button's shadow reaches past the circle; the circle keeps to the area.
    const QSize button = m_button->sizeHint();
    const int margin = ComposerAddButton::shadowMargin;
    return QRect(QPoint(m_area.right() + 1 - button.width() + margin, m_area.bottom() + 1 - button.height() + margin + 6),
                 button);
}

QRect FloatingNewItemComposer::editorFrame()
{
    // At the trailing edge where the button was, as wide as the area allows
    // between the editor's own minimum and maximum: narrower, its footer's
    // controls would be laid over one another.
    const int least = editor()->minimumSizeHint().width();
    const int width = std::max(std::min(m_area.width(), m_editor->maximumWidth()), least);
    const int height = m_editor->sizeHint().height() + editorTopPadding;
    return QRect(m_area.right() + 1 - width, m_area.bottom() + 1 - height, width, height);
}

void FloatingNewItemComposer::layOut()
{
    const bool settledClosed = !m_composerVisible && m_openness == 0.0;
    const QRect button = buttonFrame();
    // The editor's own rectangle, and around it the room its shadow takes.
    const QRect editor = settledClosed ? QRect() : editorFrame().adjusted(0, editorTopPadding, 0, 0);
    const QRect shadowed = editor.marginsAdded(shadowMargins);
    QRect frame = button;
    if (!settledClosed)
        frame = isMoving() ? button.united(shadowed) : shadowed;
    setGeometry(frame);

    const qreal buttonPresence = 1 - m_openness;
    m_button->move(button.topLeft() - frame.topLeft());
    m_button->setPresence(buttonPresence);
    m_button->setVisible(buttonPresence > 0.0);
    // Only a button at rest takes clicks.
    m_button->setAttribute(Qt::WA_TransparentForMouseEvents, isMoving());

    m_editorFrame->setVisible(!settledClosed);
    if (settledClosed)
        return;
    // The editor rises from the bottom edge as it fades in, and sinks back,
    // its shadow with it.
    const QRect inner = shadowed.translated(-frame.topLeft());
    m_editorFrame->setGeometry(inner.translated(0, qRound((1 - m_openness) * editor.height())));
    m_editor->setGeometry(QRect(QPoint(shadowMargins.left(), shadowMargins.top()), editor.size()));
    const qreal opacity = std::clamp(m_openness, 0.0, 1.0);
    if (opacity < 1.0) {
        if (!m_editorFade) {
            m_editorFade = new QGraphicsOpacityEffect(m_editorFrame);
            m_editorFrame->setGraphicsEffect(m_editorFade);
        }
        m_editorFade->setOpacity(opacity);
    } else if (m_editorFade) {
        // At rest it draws directly, not through the fade.
        m_editorFrame->setGraphicsEffect(nullptr);
        m_editorFade = nullptr;
    }
}

bool FloatingNewItemComposer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::LayoutRequest)
        layOut();
    return QWidget::eventFilter(watched, event);
}

void FloatingNewItemComposer::setDraft(const QString& draft)
{
    if (!m_editor && draft.isEmpty())
        return;
    if (editor()->text() != draft)
        m_editor->setText(draft);
}

void FloatingNewItemComposer::setStatusTint(const QColor& tint)
{
    m_button->setTint(tint);
}

void FloatingNewItemComposer::setBoardUsers(const QList<BoardUser>& users)
{
    m_boardUsers = users;
    if (m_editor)
        m_editor->setMentionCandidates(users);
}

void FloatingNewItemComposer::setBoardEnabled(bool enabled)
{
    m_boardEnabled = enabled;
    m_button->setEnabled(enabled);
    m_button->setToolTip(enabled ? tr("Add new item (Ctrl+N)") : tr("Board is archived"));
}

} // namespace pellor
