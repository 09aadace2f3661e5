#include "persistence/AppNotifications.h"
#include "text/EditorView.h"
#include "text/EmojiPalette.h"
#include "text/MarkdownRenderer.h"
#include "text/MarkdownTextEditor.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>

using namespace pellor;

// The rendered item and the editor side by side in one window, the way a
// card and the composer meet on a board. Run with PELLOR_SHOWCASE_SECONDS=n
// to keep the window up for a screenshot.
class RichTextShowcaseTest : public QObject {
    Q_OBJECT

private slots:
    void renderedItemAndEditorTogether();
};

void RichTextShowcaseTest::renderedItemAndEditorTogether()
{
    BoardUser ann;
    ann.userId = QUuid::createUuid();
    ann.email = QStringLiteral("ann.lee@example.com");
    ann.displayName = QStringLiteral("Ann Lee");

    AppNotifications notifications;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Pellor"));
    QPalette background = window.palette();
    background.setColor(QPalette::Window, Palette::mainContentBackground());
    window.setPalette(background);
    window.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(18);

    auto* card = new QWidget(&window);
    card->setAutoFillBackground(true);
    QPalette cardPalette = card->palette();
    cardPalette.setColor(QPalette::Window, Palette::itemCardBackground());
    card->setPalette(cardPalette);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(14, 12, 14, 12);
    auto* rendered = new MarkdownRenderer(
        QStringLiteral("Plan the **launch** with @ann.lee before 12.03.2025 at 14:30\n\n"
                       "- book the room\n- send [the agenda](https://example.com/agenda)\n- order `snacks`"),
        {ann}, card);
    cardLayout->addWidget(rendered);
    layout->addWidget(card);

    EditorView::Options options;
    options.presentation = EditorView::Presentation::Inline;
    options.showsCancelButton = true;
    options.showsEmojiPicker = true;
    options.showsMarkdownHelpButton = true;
    options.allowsColonEmojiPicker = true;
    options.mentionCandidates = {ann};
    auto* editor = new EditorView(options, notifications, &window);
    editor->setText(QStringLiteral("Follow up with the caterer about the menu 🎉 -- and confirm"));
    layout->addWidget(editor);
    layout->addStretch();
    window.resize(720, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(rendered->rendered().mentionRanges().size(), 1);
    // Two badges (the date and the time) stand in the shown text as objects.
    QCOMPARE(rendered->rendered().document()->toRawText().count(QChar::ObjectReplacementCharacter), 2);
    QVERIFY(rendered->height() > 60);
    QCOMPARE(editor->text(), QStringLiteral("Follow up with the caterer about the menu 🎉 – and confirm"));

    // The colon at the end asks for the palette once it is typed.
    QTRY_VERIFY(editor->textView()->hasFocus());
    QTest::keyClicks(editor->textView(), QStringLiteral(" :"));
    QVERIFY(editor->emojiPalette());
    editor->emojiPalette()->setQuery(QStringLiteral("party"));

    const int seconds = qEnvironmentVariableIntValue("PELLOR_SHOWCASE_SECONDS");
    if (seconds > 0)
        QTest::qWait(seconds * 1000);
}

QTEST_MAIN(RichTextShowcaseTest)
#include "RichTextShowcaseTest.moc"
