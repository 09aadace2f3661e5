#include "workspace/FloatingNewItemComposer.h"

#include "text/EditorView.h"
#include "ui/AppStyle.h"
#include "ui/KeyboardFocusRing.h"
#include "ui/Palette.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace pellor {

ComposerAddButton::ComposerAddButton(QWidget* parent)
    : QAbstractButton(parent)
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
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ComposerAddButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ComposerAddButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(shadowMargin, shadowMargin - 6, diameter, diameter);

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
    if (m_hovering && isEnabled()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::withAlpha(Qt::white, 0.95), 2));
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
    , m_notifications(notifications)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_button);
    layout->addLayout(buttonRow);
    setAttribute(Qt::WA_TranslucentBackground);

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
    m_editor = m_notifications ? new EditorView(options, *m_notifications, this) : new EditorView(options, this);
    m_editor->hide();
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_editor);
    connect(m_editor, &EditorView::submitted, this, &FloatingNewItemComposer::submitted);
    connect(m_editor, &EditorView::cancelled, this, &FloatingNewItemComposer::cancelled);
    connect(m_editor, &EditorView::textChanged, this, &FloatingNewItemComposer::draftEdited);
    return m_editor;
}

void FloatingNewItemComposer::setComposerVisible(bool visible)
{
    if (m_composerVisible == visible)
        return;
    m_composerVisible = visible;
    m_button->setVisible(!visible);
    if (visible || m_editor)
        editor()->setVisible(visible);
    if (visible)
        m_editor->setEditorFocused(true);
    updateGeometry();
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
