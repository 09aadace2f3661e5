/*
 * Lays out a frameless, window-modal sheet around an editor and keeps that editor in step with a
 * feedback model it does not own, which must outlive the sheet. Edits go to the model, and changes
 * in the model come back, so emptying the model also empties the editor. Submitting goes through
 * send(), which waits for the model's answer; cancelling goes through cancel(), which resets the
 * model first.
 */
#include "feed/FeedbackDialogView.h"

#include "feed/FeedbackViewModel.h"
#include "text/EditorView.h"
#include "ui/Palette.h"
#include "ui/WindowOutline.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace pellor {

FeedbackDialogView::FeedbackDialogView(FeedbackViewModel& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    setWindowTitle(QStringLiteral("Share Feedback"));
    // A sheet hangs from its window: no title bar of its own, just an edge.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    new WindowOutline(this);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(dialogWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(0);

    auto* title = new QLabel(QStringLiteral("Share Feedback"), this);
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Palette::primaryText());
    title->setPalette(palette);
    title->setContentsMargins(10, 6, 10, 6);
    column->addWidget(title);

    EditorView::Options options;
    options.mode = EditorViewModel::Mode::Custom;
    options.customPrimaryTitle = QStringLiteral("Send Feedback");
    options.customModePlaceholder = QStringLiteral("Tell us what's on your mind…");
    options.presentation = EditorView::Presentation::Floating;
    options.allowsEmptySubmission = false;
    // The same limit that the model's submit() checks again before sending.
    options.maxCharacters = FeedbackViewModel::maxCharacters;
    options.editorHeight = 180;
    options.contentInsets = QMargins(10, 8, 10, 10);
    options.expandsVertically = false;
    options.showsCancelButton = true;
    options.showsEmojiPicker = false;
    options.showsMarkdownHelpButton = false;
    options.allowsColonEmojiPicker = false;
    options.showsContainerBackground = false;
    options.showsContainerBorder = false;
    m_editor = new EditorView(options, this);
    // Text left in the model by an earlier sheet reappears here. It is set before the connections
    // below exist, so it is not echoed back to the model.
    m_editor->setText(m_model.text());
    m_editor->setPrimaryActionInFlight(m_model.isSubmitting());
    column->addWidget(m_editor);

    connect(m_editor, &EditorView::textChanged, &m_model, [this](const QString& text) { m_model.setText(text); });
    connect(&m_model, &FeedbackViewModel::textChanged, this, [this] {
        // An edit comes back here as the model's own signal. Without the comparison, the editor's
        // text would be set again while the user types in it.
        if (m_editor->text() != m_model.text())
            m_editor->setText(m_model.text());
    });
    connect(&m_model, &FeedbackViewModel::isSubmittingChanged, this,
            [this] { m_editor->setPrimaryActionInFlight(m_model.isSubmitting()); });
    connect(m_editor, &EditorView::submitted, this, [this] { send(); });
    connect(m_editor, &EditorView::cancelled, this, [this] { cancel(); });
}

void FeedbackDialogView::send()
{
    // The text the editor hands over is not used: the model holds the same.
    [](QPointer<FeedbackDialogView> dialog, FeedbackViewModel* model) -> QCoro::Task<> {
        // Dialog and model come in as parameters because the coroutine's frame keeps copies of
        // those; captures would be gone with the temporary lambda after the first suspension.
        const bool sent = co_await model->submit();
        // The dialog may have been destroyed during the wait, and the guarded pointer is then
        // null.
        if (sent && dialog)
            dialog->accept();
    }(this, &m_model);
}

void FeedbackDialogView::cancel()
{
    // The editor follows this and the next call through the connections made in the constructor.
    m_model.setText(QString());
    m_model.setSubmitting(false);
    reject();
}

void FeedbackDialogView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fills the corners that the rounded shape leaves uncovered.
    painter.fillRect(rect(), Palette::windowBackground());
    QPainterPath shape;
    // Half a pixel in, the one-pixel outline falls on whole pixels: at width 420 its centre runs
    // from 0.5 to 419.5 and covers columns 0 to 419.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, Palette::itemCardBackground());
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(shape);
}

} // namespace pellor
