#include "support/ChildProcess.h"
#include "support/ItemChangeWorld.h"
#include "support/RefusedWrites.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <cstring>

using namespace pellor;
using namespace pellor::test;

// This program is also the process that gets killed: started with
// "--child <folder> <service> <change> [--kill-before-commit <n>]", it opens
// the store and the settings in the folder as a launch does, makes the one
// change and prints how many writes it made ("writes <n>", then each write
// on a line of its own: "write <n> (commit <k>): <statements>"). Told to, it
// kills itself right before commit n (a commit that turns out to write
// nothing is no write, so each write is known by its commit).

namespace {

// A guard against a hang, never a measure: a child takes well under a second.
constexpr std::chrono::seconds childLimit{60};

int runChild(const QStringList& arguments)
{
    const QString folder = arguments.value(2);
    const QString service = arguments.value(3);
    const std::optional<ItemChange> change = changeFromKey(arguments.value(4));
    std::optional<int> killBeforeCommit;
    if (arguments.value(5) == QLatin1String("--kill-before-commit"))
        killBeforeCommit = arguments.value(6).toInt();
    QTextStream out(stdout);
    QTextStream errors(stderr);
    if (!change) {
        errors << "No such change: " << arguments.value(4) << Qt::endl;
        return 2;
    }

    RefusedWrites::install(); // before the store writer opens its connection
    const ItemChangeIds ids = ItemChangeIds::load(folder + QStringLiteral("/world.json"));
    LaunchedEngine launched(folder, service, ItemChangeWorld::token);
    if (!launched.vm().loadBoards(launched.context(), true)) {
        errors << "The store could not be read" << Qt::endl;
        return 2;
    }
    QCoro::waitFor(prepareItemChange(*change, launched.vm(), launched.context(), ids));

    RefusedWrites writes(launched.context());
    if (killBeforeCommit) {
        writes.beforeEachCommit([commit = *killBeforeCommit](int number) {
            if (number != commit)
                return;
            // Unbuffered: what was written still reaches the test.
            std::fprintf(stderr, "killed before commit %d\n", number);
            ::raise(SIGKILL);
        });
    }
    const ChangeAnswer answer = QCoro::waitFor(makeItemChange(*change, launched.vm(), launched.context(), ids));
    out << "writes " << writes.writes() << '\n';
    for (int write = 1; write <= writes.writes(); ++write)
        out << "write " << write << " (commit " << writes.commitOf(write) << "): " << writes.describe(write) << '\n';
    if (answer.kept)
        out << "kept " << (*answer.kept ? "true" : "false") << '\n';
    if (answer.moved)
        out << "answered " << answer.moved->message << (answer.moved->isError ? " (error)" : "") << '\n';
    out << "toasts: " << launched.toastsSince(0) << Qt::endl;
    return 0;
}

// What a run of the child came to.
struct ChildRun {
    bool ended = false;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = 0;
    QString output;
    int requestsArrived = 0; // the change's requests that reached the server
    bool killedOnRequest = false;

    bool killed() const { return exitStatus == QProcess::CrashExit; }
    std::optional<int> writes() const
    {
        for (const QString& line : output.split(u'\n')) {
            if (line.startsWith(QLatin1String("writes ")))
                return line.mid(7).toInt();
        }
        return std::nullopt;
    }
    // Each write as the child named it, and the commit it was.
    QStringList described() const { return writeLines().second; }
    QList<int> commits() const { return writeLines().first; }
    std::pair<QList<int>, QStringList> writeLines() const
    {
        static const QRegularExpression pattern(QStringLiteral("^write \\d+ \\(commit (\\d+)\\): (.*)$"));
        std::pair<QList<int>, QStringList> lines;
        for (const QString& line : output.split(u'\n')) {
            const QRegularExpressionMatch match = pattern.match(line);
            if (match.hasMatch()) {
                lines.first.append(match.captured(1).toInt());
                lines.second.append(match.captured(2));
            }
        }
        return lines;
    }
    QString summary() const
    {
        return QStringLiteral("the child %1 (exit code %2); it said:\n%3")
            .arg(killed() ? QStringLiteral("was killed") : QStringLiteral("ended"))
            .arg(exitCode)
            .arg(output.trimmed().isEmpty() ? QStringLiteral("(nothing)") : output.trimmed());
    }
};

// Where to kill the child while a request of its change is out: the
// change's request number `index`, applied by the service or not.
struct RequestKill {
    int index = 0;
    bool applied = false;
};

// The world of the item changes, with the app on this computer closed
// between the launches: the one the test kills runs in a child process.
struct KilledComputer : ItemChangeWorld {
    bool buildAndQuit(ItemChange change)
    {
        if (!build(change))
            return false;
        launched.reset();
        ids.save(folder.filePath(QStringLiteral("world.json"))); // for the child
        return true;
    }

    ChildRun run(ItemChange change, std::optional<int> killBeforeCommit, std::optional<RequestKill> requestKill = {})
    {
        ChildRun result;
        ChildProcess child;
        QStringList arguments{QStringLiteral("--child"), folder.path(), service.baseUrl(), changeKey(change)};
        if (killBeforeCommit)
            arguments << QStringLiteral("--kill-before-commit") << QString::number(*killBeforeCommit);
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments(arguments);
        child.setProcessChannelMode(QProcess::MergedChannels);

        const QList<CarryingRequest> carrying = carryingRequests(change, ids);
        QList<bool> arrived(carrying.size(), false);
        const QMetaObject::Connection watching = QObject::connect(
            &service.http(), &FakeService::requestReceived, &service, [&](const RecordedRequest& request) {
                for (qsizetype index = 0; index < carrying.size(); ++index) {
                    if (arrived[index] || !carrying[index].matches(request))
                        continue;
                    arrived[index] = true;
                    ++result.requestsArrived;
                    if (requestKill && requestKill->index == index && !result.killedOnRequest) {
                        // Decided before the service answers (or applies) it.
                        if (requestKill->applied)
                            service.holdNextAnswer(request.method, request.path);
                        else
                            service.failNext(request.method, request.path, serverError().heldBack());
                        result.killedOnRequest = true;
                        child.kill();
                    }
                    break;
                }
            });
        child.start();
        result.ended = child.waitForStarted(30000)
                       && waitUntil([&] { return child.state() == QProcess::NotRunning; }, childLimit);
        QObject::disconnect(watching);
        if (!result.ended)
            child.stop();
        service.releaseHeldAnswers(); // their connections are gone with the child
        result.exitStatus = child.exitStatus();
        result.exitCode = child.exitCode();
        result.output = QString::fromUtf8(child.readAll());
        return result;
    }

    static ScriptedResponse serverError()
    {
        return ScriptedResponse::json(500, QJsonObject{{QStringLiteral("status"), 500},
                                                       {QStringLiteral("code"), QStringLiteral("SERVER_ERROR")},
                                                       {QStringLiteral("message"), QStringLiteral("Server exploded")}});
    }

    // The next launch: the store and settings as the child left them, the
    // boards loaded signed in, refreshed and synced. What the change came to.
    ChangeVerdict relaunchAndJudge(ItemChange change, bool mayBeLost, QString& leftRunning)
    {
        if (!relaunch())
            return {false, QStringLiteral("the next launch could not read the store")};
        recoverBoards(vm(), context());
        const ItemSurvey survey = ItemSurvey::take(service, vm(), context(), ids);
        ChangeVerdict verdict = judgeItemChange(change, survey, mayBeLost);
        if (verdict.problem.isEmpty())
            verdict.problem = untrueWordsOfRecovery(change, *launched, 0);
        // Moved off the cloud, the item takes its own id again once the
        // cloud board has let it go.
        if (verdict.problem.isEmpty() && verdict.made && change == ItemChange::moveTeamToNotes
            && survey.withId(ids.tent).isEmpty())
            verdict.problem = survey.report(QStringLiteral("the item moved off the cloud kept an id of its own"), {},
                                            {texts::tent});
        if (!vm().syncingBoards().isEmpty())
            leftRunning = QStringLiteral("a sync is still running after the recovery");
        return verdict;
    }
};

// How many writes each change makes, found by a run of it that nobody kills.
struct DryRun {
    int writes = 0;
    QStringList described;
    QList<int> commits; // the commit each write was
    QString failure;    // why no count could be had
};

QHash<ItemChange, DryRun>& dryRuns()
{
    static QHash<ItemChange, DryRun> runs;
    return runs;
}

DryRun dryRun(ItemChange change)
{
    if (dryRuns().contains(change))
        return dryRuns().value(change);
    DryRun run;
    KilledComputer computer;
    if (!computer.buildAndQuit(change)) {
        run.failure = QStringLiteral("the world could not be built");
    } else {
        const ChildRun child = computer.run(change, std::nullopt);
        if (!child.ended || child.killed() || child.exitCode != 0 || !child.writes())
            run.failure = child.summary();
        else
            run = DryRun{*child.writes(), child.described(), child.commits(), QString()};
    }
    dryRuns().insert(change, run);
    return run;
}

} // namespace

// The app killed while it makes an item change: right before each of the
// change's writes commits, and while its request is out, applied by the
// service or not. The next launch, once the boards have synced, holds the
// change made or not made (an add, edit or assignment made: what the user
// typed is never lost), never half, and never twice.
class ItemKillTest : public QObject {
    Q_OBJECT

private slots:
    // The baseline: uninterrupted, every change is made, and counted.
    void changeMadeUninterrupted_data()
    {
        QTest::addColumn<ItemChange>("change");
        for (const ItemChange change : allItemChanges())
            QTest::addRow("%s", qPrintable(changeName(change))) << change;
    }

    void changeMadeUninterrupted()
    {
        QFETCH(ItemChange, change);
        KilledComputer computer;
        QVERIFY(computer.buildAndQuit(change));

        const ChildRun child = computer.run(change, std::nullopt);

        QVERIFY2(child.ended, qPrintable(QStringLiteral("%1: the child hung; ").arg(QTest::currentDataTag()) + child.summary()));
        QVERIFY2(!child.killed() && child.exitCode == 0 && child.writes(), qPrintable(child.summary()));
        dryRuns().insert(change, DryRun{*child.writes(), child.described(), child.commits(), QString()});
        QString leftRunning;
        const ChangeVerdict verdict = computer.relaunchAndJudge(change, false, leftRunning);
        QVERIFY2(verdict.problem.isEmpty(), qPrintable(verdict.problem + u'\n' + child.summary()));
        QVERIFY2(verdict.made, qPrintable(child.summary()));
        QVERIFY2(leftRunning.isEmpty(), qPrintable(leftRunning));
    }

    // Each kill table in two functions, the changes that leave the item on
    // its board and the moves: the program runs in parts of about equal
    // length, each well inside the time limit.
    void killedBeforeEachWriteOfAChangeInPlace_data() { addRowsBeforeEachWrite(false); }
    void killedBeforeEachWriteOfAChangeInPlace() { killBeforeTheWrite(); }
    void killedBeforeEachWriteOfAMove_data() { addRowsBeforeEachWrite(true); }
    void killedBeforeEachWriteOfAMove() { killBeforeTheWrite(); }

    void killedWhileTheRequestOfAChangeInPlaceIsOut_data() { addRowsForEachRequest(false); }
    void killedWhileTheRequestOfAChangeInPlaceIsOut() { killWhileTheRequestIsOut(); }
    void killedWhileTheRequestOfAMoveIsOut_data() { addRowsForEachRequest(true); }
    void killedWhileTheRequestOfAMoveIsOut() { killWhileTheRequestIsOut(); }

private:
    static void addRowsBeforeEachWrite(bool moves)
    {
        QTest::addColumn<ItemChange>("change");
        QTest::addColumn<int>("write"); // 0: the writes could not be counted
        QTest::addColumn<int>("commit");
        for (const ItemChange change : changesThatMove(moves)) {
            const DryRun run = dryRun(change);
            if (!run.failure.isEmpty())
                QTest::addRow("%s, not counted", qPrintable(changeName(change))) << change << 0 << 0;
            for (int write = 1; write <= run.writes; ++write) {
                QTest::addRow("%s, before write %d (%s)", qPrintable(changeName(change)), write,
                              qPrintable(run.described.value(write - 1)))
                    << change << write << run.commits.value(write - 1);
            }
        }
    }

    void killBeforeTheWrite()
    {
        QFETCH(ItemChange, change);
        QFETCH(int, write);
        QFETCH(int, commit);
        QVERIFY2(write > 0, qPrintable(QStringLiteral("the run that counts the writes failed: ") + dryRun(change).failure));
        KilledComputer computer;
        QVERIFY(computer.buildAndQuit(change));

        const ChildRun child = computer.run(change, commit);

        QVERIFY2(child.ended, qPrintable(QStringLiteral("%1: the child hung; ").arg(QTest::currentDataTag()) + child.summary()));
        QVERIFY2(child.killed() && child.output.contains(QStringLiteral("killed before commit %1\n").arg(commit)),
                 qPrintable(QStringLiteral("it was not killed before commit %1 this time: ").arg(commit) + child.summary()));
        // Nothing of it reached the disk or the service: it may be as if never made.
        const bool nothingLeft = write == 1 && child.requestsArrived == 0;
        QString leftRunning;
        const ChangeVerdict verdict = computer.relaunchAndJudge(change, nothingLeft, leftRunning);
        QVERIFY2(verdict.problem.isEmpty(),
                 qPrintable(QStringLiteral("%1 request(s) of the change had reached the server; ").arg(child.requestsArrived)
                            + verdict.problem));
        // Written down, or on its way: the next start carries it to its end.
        QVERIFY2(nothingLeft || verdict.made, qPrintable(QStringLiteral("the change was dropped; ") + child.summary()));
        QVERIFY2(leftRunning.isEmpty(), qPrintable(leftRunning));
    }

    static void addRowsForEachRequest(bool moves)
    {
        QTest::addColumn<ItemChange>("change");
        QTest::addColumn<int>("request");
        QTest::addColumn<bool>("applied");
        ItemChangeIds names; // only the boards' names matter here
        names.team = QUuid::createUuid();
        names.other = QUuid::createUuid();
        for (const ItemChange change : changesThatMove(moves)) {
            const QList<CarryingRequest> requests = carryingRequests(change, names);
            for (qsizetype index = 0; index < requests.size(); ++index) {
                for (const bool applied : {true, false}) {
                    QTest::addRow("%s, %s out, %s", qPrintable(changeName(change)),
                                  qPrintable(requests[index].describe(names)), applied ? "applied" : "not applied")
                        << change << int(index) << applied;
                }
            }
        }
    }

    void killWhileTheRequestIsOut()
    {
        QFETCH(ItemChange, change);
        QFETCH(int, request);
        QFETCH(bool, applied);
        KilledComputer computer;
        QVERIFY(computer.buildAndQuit(change));

        const ChildRun child = computer.run(change, std::nullopt, RequestKill{request, applied});

        QVERIFY2(child.ended, qPrintable(QStringLiteral("%1: the child hung; ").arg(QTest::currentDataTag()) + child.summary()));
        QVERIFY2(child.killedOnRequest && child.killed(),
                 qPrintable(QStringLiteral("the request never went out; ") + child.summary()));
        QString leftRunning;
        const ChangeVerdict verdict = computer.relaunchAndJudge(change, false, leftRunning);
        QVERIFY2(verdict.problem.isEmpty(), qPrintable(verdict.problem));
        // Written down before it was sent: the next start carries it to its end.
        QVERIFY2(verdict.made, qPrintable(QStringLiteral("the change was dropped; ") + child.summary()));
        QVERIFY2(leftRunning.isEmpty(), qPrintable(leftRunning));
    }

    // The item changes that move the item, or those that do not.
    static QList<ItemChange> changesThatMove(bool moves)
    {
        QList<ItemChange> changes;
        for (const ItemChange change : allItemChanges()) {
            if (movesTheItem(change) == moves)
                changes.append(change);
        }
        return changes;
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return runChild(application.arguments());
    ItemKillTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "ItemKillTest.moc"
