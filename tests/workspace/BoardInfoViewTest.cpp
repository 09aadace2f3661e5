// The board description panel as its owner uses it: the pencil opens the
// editor and Save closes it, each a cross-fade rather than a jump.

#include "workspace/BoardInfoView.h"
#include "workspace/BoardInfoViewModel.h"

#include "boards/EngineHarness.h"
#include "support/FadeFrames.h"
#include "text/EditorView.h"
#include "text/MarkdownTextEditor.h"
#include "ui/ActionButton.h"
#include "ui/Animations.h"

#include <QApplication>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

// A local board with a description, selected, in a shown panel.
struct Panel {
    // The order of these members matters: each is built on those before it, and destruction runs
    // backwards, so the view goes before its view model and that before the engine.
    EngineHarness harness;
    std::unique_ptr<BoardViewModel> engine;
    std::unique_ptr<BoardInfoViewModel> info;
    std::unique_ptr<BoardInfoView> view;

    Panel()
    {
        engine = std::make_unique<BoardViewModel>(harness.dependencies());
        Board board = EngineHarness::makeBoard(QStringLiteral("Home"), false);
        board.info = QStringLiteral("Weekly review on **Fridays**");
        harness.context().insert(LocalBoard::fromBoard(board));
        engine->loadBoards(harness.context(), false);
        engine->setSelectedBoard(*engine->board(board.id));
        info = std::make_unique<BoardInfoViewModel>(*engine, harness.context());
        view = std::make_unique<BoardInfoView>(*info, nullptr);
        view->resize(view->sizeHint());
        view->show();
        info->setShown(true);
    }

    void click(QWidget* widget) const
    {
        // The click is sent to the native window, not to the widget, so Qt delivers it to whatever
        // lies at that point, as with a real mouse. windowHandle() is null until the view has been
        // shown.
        QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {}, widget->mapTo(view.get(), widget->rect().center()));
    }

    // Renders the widget tree afresh, so a frame can be taken at any point of a held fade.
    QImage frame() const { return view->grab().toImage(); }
};

} // namespace

class BoardInfoViewTest : public QObject {
    Q_OBJECT

private slots:
    // The switch is global to the process. Resetting it here also covers a test that stops early
    // at a failed check.
    void cleanup() { Animations::setEnabled(false); }

    void editorAndDescriptionCrossFade()
    {
        Animations::setEnabled(true);
        Panel panel;
        QVERIFY(QTest::qWaitForWindowExposed(panel.view.get()));
        QWidget* reading = panel.view->readingPage();
        EditorView* editor = panel.view->editor();
        const int duration = BoardInfoView::switchMotion().durationMs;

        const QImage shown = panel.frame();
        panel.click(panel.view->editButton());
        QVERIFY(panel.info->isEditing());
        QVERIFY(editor->isVisible() && reading->isVisible()); // both, while they cross
        // Both fades are held at half their duration, so the middle frame doesn't depend on how
        // fast the machine is.
        QVERIFY(holdFade(editor, duration / 2) && holdFade(reading, duration / 2));
        const QImage middle = panel.frame();
        resumeFade(editor);
        resumeFade(reading);
        QTRY_VERIFY(!reading->isVisible());
        // The effect has to go once the fade is over, or the editor would go on being painted
        // through it.
        QVERIFY(!editor->graphicsEffect());
        const QImage editing = panel.frame();
        // With a jump instead of a fade, the middle frame would match one of the two ends.
        QVERIFY(isPartWay(shown, middle, editing));

        QTest::keyClicks(editor->textView(), QStringLiteral(" and Mondays"));
        // Taken before Save is clicked, since the second fade starts from the editor with the new
        // words in it, not from the earlier `editing` frame.
        const QImage typed = panel.frame();
        panel.click(editor->primaryButton());
        QVERIFY(!panel.info->isEditing());
        // The same two fades now run the other way, and are held at half time again.
        QVERIFY(holdFade(editor, duration / 2) && holdFade(reading, duration / 2));
        const QImage leaving = panel.frame();
        // Keys no longer go to the editor on its way out.
        QVERIFY(!editor->isAncestorOf(QApplication::focusWidget()));
        resumeFade(editor);
        resumeFade(reading);
        QTRY_VERIFY(!editor->isVisible());
        // The reading page is fully back by now, so this last frame serves as the end of the
        // second fade.
        QVERIFY(isPartWay(typed, leaving, panel.frame()));
        // The words were typed without moving the cursor, so this also shows that the editor opens
        // with it at the end of the text.
        QVERIFY(panel.info->text().endsWith(QStringLiteral("and Mondays")));
    }
};

QTEST_MAIN(BoardInfoViewTest)
#include "BoardInfoViewTest.moc"
