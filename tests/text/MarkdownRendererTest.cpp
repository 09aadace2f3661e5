/*
 * Checks how rendered markdown sizes itself, when it rebuilds its document, and which mouse clicks
 * it keeps for itself. The click tests put a renderer inside a Card that counts presses: a click
 * the renderer ignores travels on to its parent and raises the count, while one it consumes leaves
 * the count alone. centreOf() turns visible text into a click point, so the widgets are given a
 * geometry and shown before it is called. The popover is tested through a mention click and also
 * directly, and link routing runs against recorded handlers instead of the real desktop.
 */
#include "support/RoutedLinks.h"

#include "text/MarkdownRenderer.h"
#include "text/MentionPopoverView.h"
#include "ui/ElidedLabel.h"
#include "ui/Popover.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>

using namespace pellor;

namespace {

BoardUser member(const QString& email, const QString& name = {})
{
    BoardUser user;
    user.userId = QUuid::createUuid();
    user.email = email;
    // An empty name leaves displayName at its default instead of storing an empty string.
    if (!name.isEmpty())
        user.displayName = name;
    return user;
}

// A card stand-in: counts the presses that reach it.
class Card : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        // Accepting stops the press here, so it is counted once and does not travel on to a
        // parent.
        event->accept();
    }
};

// The centre of `needle` as shown by the renderer.
QPoint centreOf(const MarkdownRenderer& renderer, const QString& needle)
{
    // The raw text has one character per document position, so an index found here can be passed
    // to rangeRect() unchanged.
    const QString shown = renderer.rendered().document()->toRawText();
    const qsizetype at = shown.indexOf(needle);
    // Text that is not shown gives (-1, -1); the link test checks x for this before it clicks.
    if (at < 0)
        return {-1, -1};
    return renderer.rendered().rangeRect(at, needle.size()).center().toPoint();
}

} // namespace

// QtTest runs the private slots as tests. A slot with a matching _data slot runs once per row,
// with fresh widgets each time.
class MarkdownRendererTest : public QObject {
    Q_OBJECT

private slots:
    void heightTracksWidth();
    void emptyTextIsOnePointHigh();
    void documentIsRebuiltOnlyForNewContent();
    void plainTextClicksPassThrough();
    void mentionClickOpensTheMemberCard();
    void memberCardCutsOnlyWhatDoesNotFit_data();
    void memberCardCutsOnlyWhatDoesNotFit();
    void linkClicksOpenOnlyAllowedSchemes_data();
    void linkClicksOpenOnlyAllowedSchemes();
};

void MarkdownRendererTest::heightTracksWidth()
{
    const QString text = QStringLiteral("A long line of words that will have to wrap when the card gets narrow, "
                                        "and wrap again, and again, until it is many lines high.");
    MarkdownRenderer renderer(text, {});
    const int wide = renderer.heightForWidth(800);
    const int narrow = renderer.heightForWidth(120);
    QVERIFY2(narrow > wide, qPrintable(QStringLiteral("%1 <= %2").arg(narrow).arg(wide)));
    // Going back to 800 after measuring at 120 must give the first answer again, so a measurement
    // may not depend on the one before it.
    QCOMPARE(renderer.heightForWidth(800), wide);

    // The layout follows a resize and asks its parent again.
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* hosted = new MarkdownRenderer(text, {}, &host);
    layout->addWidget(hosted);
    // The stretch takes the spare height of the 600 high host. Without it the renderer could be
    // stretched to fill the window, and its height would say nothing about wrapping.
    layout->addStretch();
    host.resize(800, 600);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const int wideHeight = hosted->height();
    host.resize(160, 600);
    // The layout reacts through events, so the height is polled instead of read right after the
    // resize.
    QTRY_VERIFY(hosted->height() > wideHeight);
}

void MarkdownRendererTest::emptyTextIsOnePointHigh()
{
    MarkdownRenderer renderer;
    QVERIFY(renderer.heightForWidth(300) >= 1);
    QVERIFY(renderer.rendered().mentionRanges().isEmpty());
}

void MarkdownRendererTest::documentIsRebuiltOnlyForNewContent()
{
    const QList<BoardUser> members{member(QStringLiteral("ann@example.com"))};
    MarkdownRenderer renderer(QStringLiteral("Ask @ann about **this**"), members);
    // The count after construction is the baseline, so the test does not depend on how many builds
    // construction itself takes.
    const int built = renderer.rendered().buildCount();
    renderer.heightForWidth(200);
    renderer.heightForWidth(400);
    // Setting equal text and equal candidates again, like measuring at two widths, must leave the
    // build count where it was.
    renderer.setText(QStringLiteral("Ask @ann about **this**"));
    renderer.setMentionCandidates(members);
    QCOMPARE(renderer.rendered().buildCount(), built);
    renderer.setText(QStringLiteral("Ask @ann about **that**"));
    QCOMPARE(renderer.rendered().buildCount(), built + 1);
    // The text stays the same here, but without candidates @ann is no longer a mention, so this
    // counts as new content and costs one more build.
    renderer.setMentionCandidates({});
    QCOMPARE(renderer.rendered().buildCount(), built + 2);
    QVERIFY(renderer.rendered().mentionRanges().isEmpty());
}

void MarkdownRendererTest::plainTextClicksPassThrough()
{
    Card card;
    auto* renderer = new MarkdownRenderer(QStringLiteral("plain words here and [a link](https://example.com)"), {}, &card);
    // The callback only reports success, so clicking the link opens nothing during the test.
    renderer->setLinkRouter(LinkRouter([](const QUrl&) { return true; }, {}));
    renderer->setGeometry(0, 0, 400, 60);
    card.resize(400, 100);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));

    QTest::mouseClick(renderer, Qt::LeftButton, {}, centreOf(*renderer, QStringLiteral("words")));
    QCOMPARE(card.presses, 1);
    // Empty space beside the text too.
    QTest::mouseClick(renderer, Qt::LeftButton, {}, QPoint(390, 30));
    QCOMPARE(card.presses, 2);
    // A right click is the card's (its menu), even on a link.
    QTest::mouseClick(renderer, Qt::RightButton, {}, centreOf(*renderer, QStringLiteral("a link")));
    QCOMPARE(card.presses, 3);
    // A left click on the link is the renderer's own.
    QTest::mouseClick(renderer, Qt::LeftButton, {}, centreOf(*renderer, QStringLiteral("a link")));
    QCOMPARE(card.presses, 3);
}

void MarkdownRendererTest::mentionClickOpensTheMemberCard()
{
    // The address is in mixed case while the text says @ann.lee, so this also covers matching a
    // handle without regard to case.
    const BoardUser ann = member(QStringLiteral("Ann.Lee@example.com"), QStringLiteral("Ann Lee"));
    Card card;
    auto* renderer = new MarkdownRenderer(QStringLiteral("Ask @ann.lee and @nobody today"), {ann}, &card);
    renderer->setGeometry(0, 0, 400, 60);
    card.resize(400, 100);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QSignalSpy selected(renderer, &MarkdownRenderer::mentionSelected);

    // A handle that names nobody is plain text.
    QTest::mouseClick(renderer, Qt::LeftButton, {}, centreOf(*renderer, QStringLiteral("@nobody")));
    QCOMPARE(selected.count(), 0);
    QCOMPARE(card.presses, 1);
    QVERIFY(!renderer->mentionPopover());

    QTest::mouseClick(renderer, Qt::LeftButton, {}, centreOf(*renderer, QStringLiteral("@ann.lee")));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().value<MentionRange>().user, ann);
    // Still 1, from the @nobody click above: the press on the real mention was consumed.
    QCOMPARE(card.presses, 1);
    Popover* popover = renderer->mentionPopover();
    QVERIFY(popover);
    QVERIFY(popover->isVisible());
    auto* view = popover->findChild<MentionPopoverView*>();
    QVERIFY(view);
    QCOMPARE(view->user(), ann);
    QVERIFY(view->width() >= MarkdownRenderer::popoverMinWidth && view->width() <= MarkdownRenderer::popoverMaxWidth);
    // Below the mention.
    const QRectF local = renderer->rendered().mentionRect(renderer->rendered().mentionRanges().first());
    // A popover's geometry is in screen coordinates, so the bottom of the mention has to be mapped
    // from the renderer before the two are compared.
    QVERIFY(popover->geometry().top() >= renderer->mapToGlobal(local.bottomLeft().toPoint()).y());
}

void MarkdownRendererTest::memberCardCutsOnlyWhatDoesNotFit_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    QTest::newRow("fifteen characters") << "ada@example.com" << "Ada" << false;
    QTest::newRow("two-word name") << "ann@example.com" << "Ann Lee" << false;
    // Only the e-mail is long; the name stays short, so it must be shown whole even when the
    // e-mail is cut.
    QTest::newRow("too long") << "annabelle.whitmore-hargreaves@engineering.example.com" << "Ann" << true;
}

void MarkdownRendererTest::memberCardCutsOnlyWhatDoesNotFit()
{
    QFETCH(QString, email);
    QFETCH(QString, name);
    QFETCH(bool, cut);
    QWidget window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The QPointer turns null once the popover is destroyed, which the last check uses to prove
    // that closing also deletes it.
    QPointer<Popover> popover = MentionPopoverView::showBelow(member(email, name), &window, QRect(40, 40, 30, 16));
    QVERIFY(QTest::qWaitForWindowExposed(popover));
    auto* card = popover->findChild<MentionPopoverView*>();
    QVERIFY(card);
    QVERIFY(card->width() >= MentionPopoverView::minimumWidth && card->width() <= MentionPopoverView::maximumWidth);
    QStringList shown;
    // findChildren() follows child order, so the checks below rely on the name label coming before
    // the e-mail label.
    for (const ElidedLabel* label : card->findChildren<ElidedLabel*>())
        shown << label->shownText();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.first(), name);
    if (cut) {
        QCOMPARE(card->width(), MentionPopoverView::maximumWidth);
        // Dropping the final ellipsis must leave a prefix of the address: the cut is made at the
        // end, not in the middle.
        QVERIFY2(shown.last().endsWith(u'…') && email.startsWith(shown.last().chopped(1)), qPrintable(shown.last()));
    } else {
        QCOMPARE(shown.last(), email);
    }
    popover->close();
    QTRY_VERIFY(!popover);
}

void MarkdownRendererTest::linkClicksOpenOnlyAllowedSchemes_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("goesTo");
    QTest::newRow("https") << "https://example.com/page" << "desktop";
    QTest::newRow("mailto") << "mailto:ann@example.com" << "desktop";
    QTest::newRow("note") << "obsidian://open?vault=Work&file=Plans%2FQ3" << "desktop";
    QTest::newRow("our own link") << "pellor://board/launch" << "app";
    QTest::newRow("file refused") << "file:///etc/passwd" << "nowhere";
    QTest::newRow("javascript refused") << "javascript:alert(1)" << "nowhere";
    QTest::newRow("other app refused") << "ssh://example.com" << "nowhere";
}

void MarkdownRendererTest::linkClicksOpenOnlyAllowedSchemes()
{
    QFETCH(QString, target);
    QFETCH(QString, goesTo);
    test::RoutedLinks routed;
    Card card;
    // arg() is called just once. The obsidian target contains %2F, and a second call would take
    // its %2 for a placeholder.
    auto* renderer = new MarkdownRenderer(QStringLiteral("Open [the page](%1) now").arg(target), {}, &card);
    renderer->setLinkRouter(routed.router());
    renderer->setGeometry(0, 0, 400, 60);
    card.resize(400, 100);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QSignalSpy activated(renderer, &MarkdownRenderer::linkActivated);

    const QPoint link = centreOf(*renderer, QStringLiteral("the page"));
    QVERIFY(link.x() >= 0);
    QTest::mouseClick(renderer, Qt::LeftButton, {}, link);
    const QList<QUrl> expected{QUrl(target)};
    // Comparing whole lists also proves that the URL arrived once and unchanged, and that the
    // other handler got nothing. For "nowhere" both lists must be empty.
    QCOMPARE(routed.desktop, goesTo == u"desktop" ? expected : QList<QUrl>());
    QCOMPARE(routed.app, goesTo == u"app" ? expected : QList<QUrl>());
    // A refused link is still the renderer's click (it never reaches the card).
    QCOMPARE(activated.count(), 1);
    // The signal's second argument tells whether the link was opened; a refused link still emits
    // it, with false.
    QCOMPARE(activated.first().at(1).toBool(), goesTo != u"nowhere");
    QCOMPARE(card.presses, 0);
}

// These tests show real widgets, so they need a main() with a full application object.
QTEST_MAIN(MarkdownRendererTest)
#include "MarkdownRendererTest.moc"
