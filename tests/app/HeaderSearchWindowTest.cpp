#include "app/MainWindowWorld.h"

#include "app/ContentView.h"
#include "app/ContentViewModel.h"
#include "model/BoardRole.h"
#include "model/User.h"
#include "support/SteppedAnimationClock.h"
#include "support/WaitUntil.h"
#include "ui/Animations.h"
#include "ui/IconButton.h"
#include "ui/RowMeasurer.h"
#include "workspace/AssigneeFilterButton.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"
#include "workspace/SearchField.h"
#include "workspace/StatusTabsView.h"
#include "workspace/WorkspaceHeaderView.h"
#include "workspace/WorkspaceViewModel.h"

#include <QAbstractAnimation>
#include <QDeadlineTimer>
#include <QTest>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>
#include <optional>

using namespace pellor;
using namespace pellor::test;

namespace {

enum class Kind { local, cloud };
enum class Opener { click, ctrlF };

// The open pill: 182 px for its field and buttons, 8 px of padding either
// side, and 4 px either side for its shadow.
constexpr int openPillWidth = 182 + 2 * 8 + 2 * 4;

QString describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QRect inWindow(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Where the window shows the header and each element of its row.
struct Row {
    QList<QPair<QString, QRect>> elements;

    static Row of(WorkspaceHeaderView* header, QWidget* window)
    {
        const QList<QPair<QString, QWidget*>> parts{{QStringLiteral("header"), header},
                                                    {QStringLiteral("board name"), header->boardInfoButton()},
                                                    {QStringLiteral("invite"), header->inviteButton()},
                                                    {QStringLiteral("assignee filter"), header->assigneeFilter()},
                                                    {QStringLiteral("search"), header->searchPill()->parentWidget()},
                                                    {QStringLiteral("separator"), header->refreshSeparator()},
                                                    {QStringLiteral("refresh"), header->refreshButton()},
                                                    {QStringLiteral("settings"), header->settingsButton()}};
        Row row;
        for (const auto& [name, widget] : parts) {
            if (widget->isVisibleTo(window))
                row.elements.append({name, inWindow(widget, window)});
        }
        return row;
    }

    QRect rect(const QString& name) const
    {
        for (const auto& [element, at] : elements) {
            if (element == name)
                return at;
        }
        return {};
    }
    QRect search() const { return rect(QStringLiteral("search")); }

    // How far the furthest-moving edge of any element moved since `before`,
    // naming it in `which`; -1 when an element came or went.
    int largestMove(const Row& before, QString* which) const
    {
        if (elements.size() != before.elements.size())
            return -1;
        int largest = 0;
        for (qsizetype i = 0; i < elements.size(); ++i) {
            const QRect& now = elements[i].second;
            const QRect& then = before.elements[i].second;
            const int moved = std::max({std::abs(now.left() - then.left()), std::abs(now.right() - then.right()),
                                        std::abs(now.top() - then.top()), std::abs(now.bottom() - then.bottom())});
            if (moved > largest) {
                largest = moved;
                *which = elements[i].first + QStringLiteral(" from ") + describe(then) + QStringLiteral(" to ")
                    + describe(now);
            }
        }
        return largest;
    }
};

// Where the window shows what lies outside the header: the sidebar's width,
// the tabs, and the list's first rows.
struct Outside {
    int sidebar = 0;
    QList<QPair<QString, QRect>> places;

    static Outside of(ContentView* content)
    {
        QWidget* window = content->window();
        Outside outside;
        outside.sidebar = content->sidebarWidth();
        MainContentView* workspace = content->workspace();
        ItemListView* list = workspace->itemList();
        outside.places.append({QStringLiteral("workspace"), inWindow(workspace, window)});
        outside.places.append({QStringLiteral("tabs"), inWindow(workspace->tabs(), window)});
        outside.places.append({QStringLiteral("list"), inWindow(list->viewport(), window)});
        for (int row = 0; row < std::min(5, list->model()->rowCount()); ++row) {
            const QRect at = list->visualRect(list->model()->index(row, 0));
            outside.places.append({QStringLiteral("row %1").arg(row + 1),
                                   QRect(list->viewport()->mapTo(window, at.topLeft()), at.size())});
        }
        return outside;
    }

    bool operator==(const Outside&) const = default;

    QString describe() const
    {
        QStringList shown{QStringLiteral("sidebar %1").arg(sidebar)};
        for (const auto& [name, at] : places)
            shown << name + u' ' + ::describe(at);
        return shown.join(QStringLiteral("; "));
    }

    // What moved since `before`, each place from where to where.
    QString movedSince(const Outside& before) const
    {
        QStringList moved;
        if (sidebar != before.sidebar)
            moved << QStringLiteral("the sidebar from %1 px wide to %2").arg(before.sidebar).arg(sidebar);
        for (qsizetype i = 0; i < std::max(places.size(), before.places.size()); ++i) {
            const QString then = i < before.places.size()
                ? before.places[i].first + u' ' + ::describe(before.places[i].second) : QStringLiteral("nothing");
            const QString now = i < places.size() ? places[i].first + u' ' + ::describe(places[i].second)
                                                  : QStringLiteral("nothing");
            if (then != now)
                moved << then + QStringLiteral(" became ") + now;
        }
        return moved.join(QStringLiteral("; "));
    }
};

// Whether an animation under `root` is still on its way.
bool animating(const QObject* root)
{
    const QList<QAbstractAnimation*> animations = root->findChildren<QAbstractAnimation*>();
    return std::any_of(animations.begin(), animations.end(), [](const QAbstractAnimation* animation) {
        return animation->state() == QAbstractAnimation::Running;
    });
}

BoardUser memberOf(const Board& board, const QUuid& id, const QString& email, BoardRole role)
{
    BoardUser member;
    member.userId = id;
    member.email = email;
    member.role = role;
    member.boardId = board.id;
    return member;
}

// The main window at `size` with the sidebar shown, on a board named as a
// user might: a cloud board whose row holds every action (signed in as its
// owner, with a second member) or a local board, holding `items` items in
// the tab shown.
struct HeaderWindow {
    MainWindowWorld world;
    MainWindow* window = nullptr;
    ContentView* content = nullptr;
    WorkspaceHeaderView* header = nullptr;

    HeaderWindow(QSize size, Kind kind, int items = 0)
        : world(kind == Kind::cloud)
    {
        const Board board = world.store(QStringLiteral("Launch plan for the spring release"), kind == Kind::cloud);
        for (int i = 0; i < items; ++i) {
            world.storeItem(board,
                            QStringLiteral("Item %1: confirm the venue, the caterer and the speakers for the evening")
                                .arg(i + 1),
                            ItemStatus::inProgress);
        }
        world.showActiveOn(board);
        if (QTest::currentTestFailed())
            return;
        window = world.window;
        // A width of 0 asks for the narrowest window the content allows.
        if (size.width() == 0)
            size.setWidth(window->minimumWidth());
        window->resize(size);
        QTRY_COMPARE(window->size(), size);
        content = window->content();
        QVERIFY(!content->model().isSidebarHidden() && content->sidebarWidth() > 0);

        header = content->workspace()->header();
        if (kind == Kind::cloud) {
            User me;
            me.id = QUuid::createUuid();
            me.email = QStringLiteral("ada@example.com");
            BoardViewModel& boards = world.app->boardViewModel();
            Board withMembers = boards.selectedBoard();
            withMembers.users = {memberOf(board, me.id, me.email, BoardRole::owner()),
                                 memberOf(board, QUuid::createUuid(), QStringLiteral("grace@example.com"),
                                          BoardRole::editor())};
            boards.setSelectedBoard(withMembers);
            content->workspace()->workspace().setCurrentUser(me);
            QTRY_VERIFY(header->inviteButton()->isVisible() && header->assigneeFilter()->isVisible()
                        && header->refreshButton()->isVisible());
        } else {
            QVERIFY(!header->inviteButton()->isVisible() && !header->refreshButton()->isVisible());
        }
        ItemListView* list = content->workspace()->itemList();
        QTRY_VERIFY(list->model()->rowCount() >= items);
        QString moving;
        QVERIFY2(settle(&moving), qPrintable(QStringLiteral("the window never came to rest: ") + moving));
    }

    bool ready() const { return header && !QTest::currentTestFailed(); }

    // Where the header's row and what lies outside it stand now.
    QString where() const
    {
        QStringList row;
        for (const auto& [name, at] : Row::of(header, window).elements)
            row << name + u' ' + describe(at);
        return row.join(QStringLiteral("; ")) + QStringLiteral("; ") + Outside::of(content).describe();
    }

    // Runs the event loop until the window has come to rest after what the
    // test did to it: every row of the list measured, no animation under the
    // window on its way, and nothing moved over a last turn of the loop. The
    // limit is a guard against a hang; reaching it, `moving` says where things
    // stood on the last two turns.
    bool settle(QString* moving) const
    {
        ItemListView* list = content->workspace()->itemList();
        const QDeadlineTimer hang(std::chrono::minutes(2));
        QString before;
        while (!hang.hasExpired()) {
            const bool quiet = waitUntil([&] { return list->rowHeights().isSettled() && !animating(window); },
                                         std::chrono::milliseconds(std::max<qint64>(hang.remainingTime(), 0)));
            // A last turn: what was asked for meanwhile (a layout, a row's height) lands.
            QCoreApplication::processEvents();
            const QString now = where();
            if (quiet && now == before)
                return true;
            *moving = before + QStringLiteral(", then ") + now;
            before = now;
        }
        return false;
    }
};

// Time moves only with the clock's steps, also while nothing else animates.
// A frame is laid out through every level of the window, as the event loop
// does between frames.
struct Frames {
    SteppedAnimationClock clock;
    QVariantAnimation keepsTheClockRunning;

    Frames()
    {
        keepsTheClockRunning.setDuration(1000);
        keepsTheClockRunning.setLoopCount(-1);
        keepsTheClockRunning.start();
    }
    void next()
    {
        clock.step();
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::processEvents();
    }
};

// Where the pill's outline, its field and its "×" stand in the window.
struct PillInside {
    QRect outline;
    QRect field;
    QRect cross;

    static PillInside of(WorkspaceHeaderView* header)
    {
        QWidget* window = header->window();
        return {inWindow(header->searchPill(), window), inWindow(header->searchField(), window),
                inWindow(header->closeSearchButton(), window)};
    }
};

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Opener)

namespace {

// Rows of a window width (0: the narrowest the window allows) and a kind of
// board: a cloud board whose row holds every action, and a local board.
void addWidthAndBoardRows(std::initializer_list<int> widths)
{
    QTest::addColumn<int>("width");
    QTest::addColumn<Kind>("kind");
    for (int width : widths) {
        const QByteArray name = width == 0 ? QByteArray("narrowest") : QByteArray::number(width);
        QTest::addRow("%s, cloud board with every action", name.constData()) << width << Kind::cloud;
        QTest::addRow("%s, local board", name.constData()) << width << Kind::local;
    }
}

} // namespace

// The search control in the main window's header, the sidebar shown, from
// the window's smallest size up: opened with a click or Ctrl+F, the pill
// comes out with its "×" while the board's name gives way, whole where the
// row has room; its width follows its spring all the way to where it rests;
// nothing in the row moves once it rests, and closing moves nothing faster
// than the spring.
class HeaderSearchWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { Animations::setEnabled(true); }
    void cleanupTestCase() { Animations::setEnabled(false); }

    void openPillStaysWholeAndTheRowStill_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Opener>("opener");
        // Whether the open pill has its whole width. Beside the rail and the sidebar, a
        // cloud board whose row holds every action leaves it too little room below 880 px:
        // there the field gives the difference. A local board's row always has the room.
        QTest::addColumn<bool>("whole");
        for (int width : {0, 700, 760, 880, 1000}) {
            const bool even = width % 20 == 0;
            const QByteArray name = width == 0 ? QByteArray("narrowest") : QByteArray::number(width);
            QTest::addRow("%s, cloud board with every action", name.constData())
                << QSize(width, 520) << Kind::cloud << (even ? Opener::ctrlF : Opener::click) << (width >= 880);
            QTest::addRow("%s, local board", name.constData())
                << QSize(width, 520) << Kind::local << (even ? Opener::click : Opener::ctrlF) << true;
        }
        QTest::newRow("narrowest x 460, local board") << QSize(0, 460) << Kind::local << Opener::ctrlF << true;
        QTest::newRow("narrowest x 460, cloud board with every action")
            << QSize(0, 460) << Kind::cloud << Opener::click << false;
    }

    void openPillStaysWholeAndTheRowStill()
    {
        QFETCH(QSize, size);
        QFETCH(Kind, kind);
        QFETCH(Opener, opener);
        QFETCH(bool, whole);

        HeaderWindow shown(size, kind);
        if (!shown.ready())
            return;
        MainWindow* window = shown.window;
        ContentView* content = shown.content;
        WorkspaceHeaderView* header = shown.header;
        const Row closed = Row::of(header, window);
        const int buttonWidth = header->searchButton()->width();
        // Nothing left to give beside the search control: the name as short as it goes.
        const auto rowHasNoMoreRoom = [&] {
            return header->boardInfoButton()->width() <= header->boardInfoButton()->minimumSizeHint().width();
        };

        Frames frames;
        const auto nextFrame = [&] { frames.next(); };
        nextFrame();

        // Each frame: the control no wider than the whole pill; the rest of the row moving
        // no further than the control.
        Row previous = closed;
        struct Frame {
            QString when;
            qreal openness;
            int shown;
        };
        QList<Frame> followed;
        const auto checkFrame = [&](const QString& when) {
            const Row now = Row::of(header, window);
            const int shown = now.search().width();
            followed.append({when, header->searchOpenness(), shown});
            QVERIFY2(shown <= openPillWidth,
                     qPrintable(QStringLiteral("%1: the search control %2 px wide").arg(when).arg(shown)));
            QString which;
            const int moved = now.largestMove(previous, &which);
            const int springStep = std::abs(shown - previous.search().width());
            QVERIFY2(moved >= 0 && moved <= springStep + 1,
                     qPrintable(QStringLiteral("%1: %2 moved %3 px while the search control moved %4")
                                    .arg(when, which).arg(moved).arg(springStep)));
            previous = now;
        };
        // The control as wide as its spring says on every frame followed, on its way from
        // the button to where the pill rests.
        const auto followedTheSpring = [&](int resting) {
            for (const Frame& frame : std::as_const(followed)) {
                const int spring = qRound(buttonWidth + (resting - buttonWidth) * std::min(frame.openness, 1.0));
                QVERIFY2(std::abs(frame.shown - spring) <= 1,
                         qPrintable(QStringLiteral("%1: the search control %2 px wide at %3 open, not %4")
                                        .arg(frame.when).arg(frame.shown).arg(frame.openness).arg(spring)));
            }
            followed.clear();
        };

        if (opener == Opener::click)
            QTest::mouseClick(header->searchButton(), Qt::LeftButton, {}, header->searchButton()->rect().center());
        else
            QTest::keyClick(window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(content->workspace()->workspace().isShowingSearch());
        for (int frame = 0; frame < 60 && header->searchOpenness() != 1.0; ++frame) {
            nextFrame();
            checkFrame(QStringLiteral("opening, frame %1").arg(frame));
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(header->searchOpenness(), 1.0);
        QVERIFY(header->searchField()->hasFocus());

        // At rest: the pill whole, or as wide as the row allows; its "×" whole inside
        // it, the header and the window; the field whole; nothing overlapping.
        const Row open = Row::of(header, window);
        const QRect pill = inWindow(header->searchPill(), window);
        QVERIFY2(open.search().contains(pill), qPrintable(describe(pill)));
        followedTheSpring(open.search().width());
        if (QTest::currentTestFailed())
            return;
        if (whole)
            QCOMPARE(pill.width(), openPillWidth);
        else
            QVERIFY2(rowHasNoMoreRoom() && pill.width() > openPillWidth / 2,
                     qPrintable(QStringLiteral("the pill %1 px wide").arg(pill.width())));
        IconButton* close = header->closeSearchButton();
        const QRect cross = inWindow(close, window);
        QVERIFY(close->isVisible());
        QVERIFY2(pill.contains(cross) && open.rect(QStringLiteral("header")).contains(cross)
                     && window->rect().contains(cross),
                 qPrintable(QStringLiteral("\"Close search\" at %1, the pill at %2").arg(describe(cross), describe(pill))));
        QVERIFY2(close->visibleRegion().boundingRect() == close->rect(),
                 qPrintable(QStringLiteral("\"Close search\" shows only %1")
                                .arg(describe(close->visibleRegion().boundingRect()))));
        SearchField* field = header->searchField();
        QVERIFY2(field->visibleRegion().boundingRect() == field->rect() && field->width() >= 40,
                 qPrintable(QStringLiteral("the field %1 px wide shows %2")
                                .arg(field->width()).arg(describe(field->visibleRegion().boundingRect()))));
        QVERIFY(!inWindow(field, window).intersects(cross));
        for (qsizetype i = 1; i < open.elements.size(); ++i) {
            const auto& [name, at] = open.elements[i];
            QVERIFY2(open.rect(QStringLiteral("header")).contains(at),
                     qPrintable(name + QStringLiteral(" at ") + describe(at) + QStringLiteral(" outside the header")));
            for (qsizetype j = i + 1; j < open.elements.size(); ++j) {
                QVERIFY2(!at.intersects(open.elements[j].second),
                         qPrintable(name + QStringLiteral(" overlaps ") + open.elements[j].first));
            }
        }

        // 150 ms later, on the animation clock and the wall clock, the row is where it came to rest.
        for (int frame = 0; frame < 10; ++frame)
            nextFrame();
        QTest::qWait(150);
        QString which;
        QVERIFY2(Row::of(header, window).largestMove(open, &which) == 0,
                 qPrintable(which + QStringLiteral(" after the pill came to rest")));

        // A query brings "Clear search" in beside the "×": the field gives it the room, and
        // both buttons show whole, side by side, inside the pill; the row stays where it was.
        QTest::keyClicks(field, QStringLiteral("venue"), Qt::NoModifier, 20);
        for (int frame = 0; frame < 5; ++frame)
            nextFrame();
        IconButton* clear = header->clearSearchButton();
        QVERIFY(clear->isVisible());
        const QRect clearing = inWindow(clear, window);
        QVERIFY2(pill.contains(clearing) && pill.contains(inWindow(close, window)) && !clearing.intersects(cross)
                     && inWindow(close, window) == cross,
                 qPrintable(QStringLiteral("\"Clear search\" at %1, \"Close search\" at %2, the pill at %3")
                                .arg(describe(clearing), describe(inWindow(close, window)), describe(pill))));
        for (IconButton* button : {clear, close}) {
            QVERIFY2(button->visibleRegion().boundingRect() == button->rect(),
                     qPrintable(button->toolTip() + QStringLiteral(" shows only ")
                                + describe(button->visibleRegion().boundingRect())));
        }
        QVERIFY2(field->width() > 0 && !inWindow(field, window).intersects(clearing),
                 qPrintable(QStringLiteral("the field at %1").arg(describe(inWindow(field, window)))));
        QVERIFY2(Row::of(header, window).largestMove(open, &which) == 0,
                 qPrintable(which + QStringLiteral(" once a query was typed")));

        // Closed from its "×": no frame, the first included, moves anything further than the spring.
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        QVERIFY(!content->workspace()->workspace().isShowingSearch());
        for (int frame = 0; frame < 60 && (frame < 2 || header->searchOpenness() != 0.0); ++frame) {
            nextFrame();
            checkFrame(QStringLiteral("closing, frame %1").arg(frame));
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(header->searchOpenness(), 0.0);
        followedTheSpring(open.search().width());
        QTest::qWait(150);
        QVERIFY2(Row::of(header, window).largestMove(closed, &which) == 0,
                 qPrintable(which + QStringLiteral(" once closed again")));
    }

    // At every width the window allows, on every board, a query of eight
    // characters typed into the open pill reads whole beside a whole "Clear
    // search" and "×": the field has not scrolled any of it out of sight.
    void queryReadsInFull_data()
    {
        addWidthAndBoardRows({0, 700, 760, 880});
    }

    void queryReadsInFull()
    {
        QFETCH(int, width);
        QFETCH(Kind, kind);
        Animations::setEnabled(false);
        HeaderWindow shown(QSize(width, 520), kind);
        if (!shown.ready())
            return;
        MainWindow* window = shown.window;
        WorkspaceHeaderView* header = shown.header;
        QTest::mouseClick(header->searchButton(), Qt::LeftButton, {}, header->searchButton()->rect().center());
        SearchField* field = header->searchField();
        QTRY_VERIFY(field->hasFocus());
        const QRect pill = inWindow(header->searchPill(), window);
        IconButton* clear = header->clearSearchButton();
        IconButton* close = header->closeSearchButton();

        for (const QString& query : {QStringLiteral("tripplan"), QStringLiteral("Meetings"), QStringLiteral("shopping"),
                                     QStringLiteral("20261216")}) {
            QTest::keyClicks(field, query, Qt::NoModifier, 15);
            QTRY_VERIFY(clear->isVisible());
            QCOMPARE(field->text(), query);
            QCOMPARE(inWindow(header->searchPill(), window), pill);
            // The caret stands after the whole query, inside the field: nothing scrolled away.
            const int advance = field->fontMetrics().horizontalAdvance(query);
            const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            QVERIFY2(caret.center().x() >= advance && caret.center().x() < field->width(),
                     qPrintable(QStringLiteral("\"%1\", %2 px of text, in a field %3 px wide: the caret at %4")
                                    .arg(query).arg(advance).arg(field->width()).arg(describe(caret))));
            for (QWidget* part : {static_cast<QWidget*>(field), static_cast<QWidget*>(clear),
                                  static_cast<QWidget*>(close)}) {
                QVERIFY2(pill.contains(inWindow(part, window))
                             && part->visibleRegion().boundingRect() == part->rect(),
                         qPrintable(describe(inWindow(part, window)) + QStringLiteral(" in the pill at ")
                                    + describe(pill)));
            }
            QVERIFY(!inWindow(field, window).intersects(inWindow(clear, window)));
            QVERIFY(!inWindow(clear, window).intersects(inWindow(close, window)));

            QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
            QTRY_VERIFY(field->text().isEmpty() && !clear->isVisible());
        }
    }

    // Opening and closing search in a narrow window moves nothing outside the
    // header, on no frame: the sidebar keeps its width and the list its rows.
    // Inside the pill, the field and its "×" move only as its outline does.
    void searchMovesNothingOutsideTheHeader_data()
    {
        addWidthAndBoardRows({0, 700, 760});
    }

    void searchMovesNothingOutsideTheHeader()
    {
        QFETCH(int, width);
        QFETCH(Kind, kind);

        HeaderWindow shown(QSize(width, 520), kind, 6);
        if (!shown.ready())
            return;
        WorkspaceHeaderView* header = shown.header;
        const Outside before = Outside::of(shown.content);
        const auto nothingMoved = [&](const QString& when) {
            const Outside outside = Outside::of(shown.content);
            QVERIFY2(outside == before, qPrintable(when + QStringLiteral(": ") + outside.movedSince(before)));
        };
        Frames frames;
        frames.next();
        nothingMoved(QStringLiteral("a frame before opening"));
        if (QTest::currentTestFailed())
            return;

        std::optional<PillInside> previous;
        const auto checkFrame = [&](const QString& when) {
            nothingMoved(when);
            if (QTest::currentTestFailed())
                return;
            const PillInside pill = PillInside::of(header);
            if (previous && pill.outline == previous->outline) {
                QVERIFY2(pill.field == previous->field && pill.cross == previous->cross,
                         qPrintable(QStringLiteral("%1: the outline still at %2, the field moved from %3 to %4, "
                                                   "the \"×\" from %5 to %6")
                                        .arg(when, describe(pill.outline), describe(previous->field),
                                             describe(pill.field), describe(previous->cross), describe(pill.cross))));
            }
            previous = pill;
        };
        // Frames go on past the spring's end, on the animation clock.
        const auto followFrames = [&](const QString& phase) {
            for (int frame = 0; frame < 40 && !QTest::currentTestFailed(); ++frame) {
                frames.next();
                checkFrame(QStringLiteral("%1, frame %2").arg(phase).arg(frame));
            }
        };

        QTest::mouseClick(header->searchButton(), Qt::LeftButton, {}, header->searchButton()->rect().center());
        QVERIFY(shown.content->workspace()->workspace().isShowingSearch());
        followFrames(QStringLiteral("opening"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(header->searchOpenness(), 1.0);
        QTest::qWait(150);
        checkFrame(QStringLiteral("150 ms after opening"));
        if (QTest::currentTestFailed())
            return;

        IconButton* close = header->closeSearchButton();
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        QVERIFY(!shown.content->workspace()->workspace().isShowingSearch());
        followFrames(QStringLiteral("closing"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(header->searchOpenness(), 0.0);
        QTest::qWait(150);
        nothingMoved(QStringLiteral("150 ms after closing"));
    }
};

QTEST_MAIN(HeaderSearchWindowTest)
#include "HeaderSearchWindowTest.moc"
