#pragma once

// A local board with two members, its workspace shown in a window: what the
// card and motion tests of the workspace click through.

#include "boards/EngineHarness.h"
#include "cards/ItemCardDelegate.h"
#include "model/BoardRole.h"
#include "text/RenderedText.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"
#include "workspace/WorkspaceViewModel.h"

#include <QTest>
#include <QTextDocument>

namespace pellor::test {

inline BoardUser member(const QString& name, const QString& email)
{
    BoardUser user;
    user.userId = QUuid::createUuid();
    user.email = email;
    user.displayName = name;
    user.role = BoardRole::editor();
    return user;
}

// A local board with members, its workspace shown in a window; its items
// are In Progress, the first the newest.
struct CardsShown {
    EngineHarness harness;
    Board board;
    QList<Item> items;
    std::unique_ptr<WorkspaceViewModel> workspace;
    std::unique_ptr<MainContentView> view;

    // `serviceUrl` is where the engine's requests go (nowhere by default).
    explicit CardsShown(const QStringList& contents, const QString& serviceUrl = QStringLiteral("http://127.0.0.1:9"))
        : harness(serviceUrl)
    {
        board = harness.storeBoard(QStringLiteral("Launch plan"), false);
        qint64 step = contents.size();
        for (const QString& content : contents) {
            Item item = EngineHarness::makeItem(board.id, content, true, step--);
            item.status = ItemStatus::inProgress;
            harness.context().insert(LocalItem::fromItem(item));
            items.append(item);
        }
        harness.vm().loadBoards(harness.context(), false);
        QCoro::waitFor(harness.vm().selectBoard(*harness.vm().board(board.id), harness.context()));
        Board withMembers = harness.vm().selectedBoard();
        withMembers.users = {member(QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.com")),
                             member(QStringLiteral("Grace Hopper"), QStringLiteral("grace@example.com"))};
        harness.vm().setSelectedBoard(withMembers);
        WorkspaceViewModel::Timing timing;
        timing.pageDelayMs = 0;
        timing.highlightMs = 60'000;
        workspace = std::make_unique<WorkspaceViewModel>(harness.vm(), harness.context(), *harness.settings, timing);
        view = std::make_unique<MainContentView>(*workspace, nullptr, MainContentView::Actions{});
        view->resize(900, 760);
        view->show();
        QVERIFY2(QTest::qWaitForWindowExposed(view.get()), "window shown");
        QTRY_VERIFY(list().model()->rowCount() > contents.size());
    }

    ItemListView& list() const { return *view->itemList(); }
    QPoint cardCentre(const QUuid& id) const { return list().cardRectOf(id).center(); }
    // The centre of `needle` as the card shows it, in the list's viewport.
    QPoint textCentre(const Item& item, const QString& needle) const
    {
        const QRect card = list().cardRectOf(item.id);
        const RenderedText& text = list().cardDelegate().textCache().text(item, card.width() - 2 * ItemCardDelegate::paddingX);
        const qsizetype at = text.document()->toRawText().indexOf(needle);
        if (at < 0)
            return {-1, -1};
        return text.rangeRect(at, needle.size())
            .translated(card.left() + ItemCardDelegate::paddingX, card.top() + ItemCardDelegate::paddingY)
            .center()
            .toPoint();
    }
    const Board& selected() { return harness.vm().selectedBoard(); }
};

// A text the card cuts at 92 points until it is opened.
inline const QString longText = QStringLiteral(
    "A longer note that wraps over several lines so the card cuts it: first line of text, then more words that keep "
    "going, and more again until the text is clearly taller than the collapsed card, with a last sentence at the end "
    "that only shows once the card is opened by a click.");

} // namespace pellor::test
