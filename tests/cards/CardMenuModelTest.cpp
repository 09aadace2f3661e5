/*
 * Checks which entries a card's menu offers for a given state, and in what order. The state goes
 * into an Input, entries() turns it into a list, and titles() reduces that list to strings which
 * are compared as a whole. Adding, moving or dropping an entry or a divider therefore fails each
 * row whose menu contains it. A separate test looks at the destructive flag, which the titles
 * don't show.
 */
#include "cards/CardMenuModel.h"

#include <QTest>

using namespace pellor;

class CardMenuModelTest : public QObject {
    Q_OBJECT

private slots:
    void entriesFollowTheCardsState_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("improvable");
        QTest::addColumn<QStringList>("titles");

        // Stands for a divider in the expected titles. No expected list starts or ends with one,
        // so a group that drops out has to take its divider with it.
        const QString d = QStringLiteral("—");
        QTest::newRow("todo")
            << int(ItemStatus::todo) << false << true << false << false
            << QStringList{"In Progress", "Done", d, "Edit", d, "Delete", d, "Show details", "Copy content"};
        QTest::newRow("todo, improvable")
            << int(ItemStatus::todo) << false << true << false << true
            << QStringList{"In Progress", "Done", d, "Improve Text", "Edit", d, "Delete", d, "Show details",
                           "Copy content"};
        QTest::newRow("in progress")
            << int(ItemStatus::inProgress) << false << true << false << false
            << QStringList{"Todo", "Done", d, "Edit", d, "Delete", d, "Show details", "Copy content"};
        // The current status is left out of the moves, and Archive forms a group of its own
        // between them and Edit.
        QTest::newRow("done offers archive")
            << int(ItemStatus::done) << false << true << false << false
            << QStringList{"Todo", "In Progress", d, "Archive", d, "Edit", d, "Delete", d, "Show details",
                           "Copy content"};
        // Being archived outweighs the status: the moves disappear and Unarchive takes their
        // place.
        QTest::newRow("archived in progress: unarchive, no statuses")
            << int(ItemStatus::inProgress) << true << true << false << false
            << QStringList{"Unarchive", d, "Edit", d, "Delete", d, "Show details", "Copy content"};
        // The card is improvable here, yet Improve Text is absent, because editing removes the
        // whole group and its divider.
        QTest::newRow("editing: no edit, no improve")
            << int(ItemStatus::todo) << false << true << true << true
            << QStringList{"In Progress", "Done", d, "Delete", d, "Show details", "Copy content"};
        // Done, archived and improvable are all set, but an inactive board overrides them, so
        // neither Unarchive nor Improve Text appears.
        QTest::newRow("inactive board: details and copy only")
            << int(ItemStatus::done) << true << false << false << true << QStringList{"Show details", "Copy content"};
    }

    void entriesFollowTheCardsState()
    {
        QFETCH(int, status);
        QFETCH(bool, archived);
        QFETCH(bool, active);
        QFETCH(bool, editing);
        QFETCH(bool, improvable);
        QFETCH(QStringList, titles);
        // The values follow the field order of Input. Four neighbouring bools convert silently, so
        // a swapped pair would still compile.
        CardMenuModel::Input input{ItemStatus(status), archived, active, editing, improvable};
        QCOMPARE(CardMenuModel::titles(CardMenuModel::entries(input)), titles);
    }

    void onlyDeleteIsDestructive()
    {
        // A done, improvable card on an active board is used because Archive and Improve Text both
        // apply to it. The comparison works in both directions: remove must be destructive and
        // other actions must not be.
        for (const CardMenuModel::Entry& entry : CardMenuModel::entries({ItemStatus::done, false, true, false, true})) {
            if (!entry.isDivider)
                QCOMPARE(entry.isDestructive, entry.action == CardMenuModel::Action::remove);
        }
    }
};

QTEST_GUILESS_MAIN(CardMenuModelTest)
#include "CardMenuModelTest.moc"
