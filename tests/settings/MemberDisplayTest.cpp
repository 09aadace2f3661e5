/*
 * Calls the sorting, wording and tint functions behind the member list and the usage card
 * directly, with plain values in and text or enum values out, so no widget is built here. Slots
 * ending in _data fill a table; Qt Test runs the slot of the same name once per row, and QFETCH
 * reads each column by its name and type. The time tests pass in a fixed "now", so their results
 * do not depend on the day they run. Adding a case usually means adding a row, with values in the
 * order the columns were declared.
 */
#include "settings/MemberDisplay.h"
#include "settings/UsageDisplay.h"
#include "ui/RelativeTime.h"

#include <QTest>

using namespace pellor;

using Seats = std::optional<BoardEntitlement>;

// The words, order and colours of the member list and the usage card.
class MemberDisplayTest : public QObject {
    Q_OBJECT

private:
    // Ids must be complete UUID texts: QUuid turns a malformed one into the null id without an
    // error, and the entries would then compare as the same user.
    static BoardUser member(const QString& id, const BoardRole& role, const QString& email = QStringLiteral("m@x.io"))
    {
        BoardUser user;
        user.userId = QUuid(id);
        user.email = email;
        user.role = role;
        return user;
    }

    // Renders each entry as the first digit of its id, a slash and its email, such as "d/2". One
    // digit is enough because the test ids differ there; the email tells apart two entries that
    // share an id.
    static QStringList order(const QList<BoardUser>& users)
    {
        QStringList ids;
        for (const BoardUser& user : users)
            ids.append(user.userId.toString(QUuid::WithoutBraces).left(1) + u'/' + user.email);
        return ids;
    }

private slots:
    void membersSortCurrentUserThenRoleThenId()
    {
        const QString a = QStringLiteral("aaaaaaaa-0000-0000-0000-000000000000");
        const QString b = QStringLiteral("bbbbbbbb-0000-0000-0000-000000000000");
        const QString c = QStringLiteral("cccccccc-0000-0000-0000-000000000000");
        const QString d = QStringLiteral("dddddddd-0000-0000-0000-000000000000");
        const QString e = QStringLiteral("eeeeeeee-0000-0000-0000-000000000000");
        // The emails number the entries by their place in this list, so an expected "d/6" means
        // the sixth entry, whose id begins with d.
        const QList<BoardUser> users{
            member(e, BoardRole::custom(QStringLiteral("viewer")), QStringLiteral("1")),
            member(d, BoardRole::editor(), QStringLiteral("2")),
            member(c, BoardRole::custom(QStringLiteral("auditor")), QStringLiteral("3")),
            member(b, BoardRole::owner(), QStringLiteral("4")),
            member(a, BoardRole::editor(), QStringLiteral("5")),
            // Listed twice: both entries stay, side by side, in their order.
            member(d, BoardRole::editor(), QStringLiteral("6")),
        };
        // The signed-in editor first, then the owner, editors, other roles by their text.
        QCOMPARE(order(MemberDisplay::sorted(users, QUuid(d))),
                 (QStringList{"d/2", "d/6", "b/4", "a/5", "c/3", "e/1"}));
        // With no current user nothing is lifted to the front: owner b comes first, then the
        // editors by id (a before both d entries), then the custom roles, "auditor" before
        // "viewer".
        QCOMPARE(order(MemberDisplay::sorted(users, std::nullopt)),
                 (QStringList{"b/4", "a/5", "d/2", "d/6", "c/3", "e/1"}));
        // Any starting order gives the same result.
        QList<BoardUser> reversed(users.crbegin(), users.crend());
        // The two d entries tie on every sort key, so they keep the order they arrive in: reversed
        // input gives 6 before 2. This holds only while the sort is stable.
        QCOMPARE(order(MemberDisplay::sorted(reversed, std::nullopt)),
                 (QStringList{"b/4", "a/5", "d/6", "d/2", "c/3", "e/1"}));
    }

    void initialsAndBadges_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("initial");
        QTest::newRow("lower-case local part") << "zoe@example.com" << "Z";
        // Nothing stands before the at sign, so this gets the same "?" as an empty address rather
        // than "@".
        QTest::newRow("leading at sign") << "@example.com" << "?";
        QTest::newRow("no at sign") << "plain" << "P";
        QTest::newRow("empty") << "" << "?";
    }
    void initialsAndBadges()
    {
        QFETCH(QString, email);
        QFETCH(QString, initial);
        QCOMPARE(MemberDisplay::initialFor(email), initial);
        // These badge checks use no column, so they simply repeat for each row.
        QCOMPARE(MemberDisplay::roleBadgeText(BoardRole::owner()), QStringLiteral("OWNER"));
        QCOMPARE(MemberDisplay::roleBadgeText(BoardRole::editor()), QStringLiteral("MEMBER"));
        // A custom role's badge is its own text in capitals, with the underscore shown as a space.
        QCOMPARE(MemberDisplay::roleBadgeText(BoardRole::custom(QStringLiteral("read_only"))), QStringLiteral("READ ONLY"));
        QVERIFY(MemberDisplay::roleColor(BoardRole::owner()) != MemberDisplay::roleColor(BoardRole::editor()));
    }

    void subtitles_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<Seats>("seats");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("nobody") << 0 << Seats() << "Add teammates to collaborate in real time";
        QTest::newRow("one person") << 1 << Seats() << "1 person on this board";
        QTest::newRow("people") << 3 << Seats() << "3 people on this board";
        // The entitlement's values are limit, usage and remainder: 5 seats, 2 used, 3 left. The
        // member count is a separate input, which is why the next row can pair 1 member with 2
        // used seats.
        QTest::newRow("members and seats") << 2 << Seats(BoardEntitlement{5, 2, 3})
                                           << QStringLiteral("2 members \u2022 2 of 5 seats used");
        QTest::newRow("one member") << 1 << Seats(BoardEntitlement{5, 2, 3})
                                    << QStringLiteral("1 member \u2022 2 of 5 seats used");
        // Once seats are known, a count of zero is stated as such; the invitation to add teammates
        // appears only without them.
        QTest::newRow("no member with seats") << 0 << Seats(BoardEntitlement{5, 0, 5})
                                              << QStringLiteral("0 members \u2022 0 of 5 seats used");
        // A limit of -1 drops the "of" part, and the noun then follows the usage: 3 seats, but 1
        // seat in the next row.
        QTest::newRow("unlimited seats") << 3 << Seats(BoardEntitlement{-1, 3, -1})
                                         << QStringLiteral("3 members \u2022 3 seats used");
        QTest::newRow("one unlimited seat") << 1 << Seats(BoardEntitlement{-1, 1, -1})
                                            << QStringLiteral("1 member \u2022 1 seat used");
    }
    void subtitles()
    {
        QFETCH(int, count);
        QFETCH(Seats, seats);
        QFETCH(QString, subtitle);
        QCOMPARE(MemberDisplay::membersSubtitle(count, seats), subtitle);
    }

    void relativeTimes_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // The qint64 casts are needed: Qt Test requires each value to have exactly its column's
        // type, and a bare literal would be an int.
        QTest::newRow("now") << qint64(0) << false << "en_US" << "now";
        QTest::newRow("seconds") << qint64(5) << false << "en_US" << "5 sec. ago";
        // 359 seconds is one short of six minutes and still reads as 5, so the value is cut down,
        // not rounded.
        QTest::newRow("minutes") << qint64(5 * 60 + 59) << false << "en_US" << "5 min. ago";
        QTest::newRow("hours") << qint64(3 * 3600) << false << "en_US" << "3 hr. ago";
        // A negative age lies in the future: negated again in the test, it puts the time two days
        // after "now".
        QTest::newRow("ahead") << qint64(-2 * 86400) << false << "en_US" << "in 2 days";
        QTest::newRow("one week") << qint64(7 * 86400) << false << "en_US" << "1 wk. ago";
        QTest::newRow("C reads English") << qint64(3600) << false << "C" << "1 hr. ago";
        QTest::newRow("full minutes") << qint64(5 * 60) << true << "en_US" << "5 minutes ago";
        QTest::newRow("full one day") << qint64(86400) << true << "en_US" << "1 day ago";
        QTest::newRow("full months") << qint64(61 * 86400) << true << "en_US" << "2 months ago";
        // 800 days is two years of 365 days plus 70 days, and the remainder is dropped.
        QTest::newRow("full years") << qint64(800 * 86400) << true << "en_US" << "2 years ago";
        QTest::newRow("German") << qint64(2 * 86400) << true << "de_DE" << "vor 2 Tagen";
    }
    void relativeTimes()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(bool, full);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-10T12:00:00Z"), Qt::ISODate);
        QCOMPARE(RelativeTime::text(now.addSecs(-secondsAgo), full ? RelativeTime::Style::Full : RelativeTime::Style::Short,
                                    now, QLocale(locale)),
                 text);
    }

    void grantTimes()
    {
        const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-10T12:00:00Z"), Qt::ISODate);
        // This moment is two days and 0.75 s before "now", so it checks that fractional seconds
        // parse; the next is exactly two days before.
        const auto fractional = MemberDisplay::metadataDescription(QStringLiteral("2025-03-08T11:59:59.250Z"), now);
        const auto whole = MemberDisplay::metadataDescription(QStringLiteral("2025-03-08T12:00:00Z"), now);
        // The optional is tested before it is dereferenced, so a missing description fails the
        // check instead of reading an empty value. Only the text up to the bullet is compared.
        QVERIFY(fractional && fractional->startsWith(QStringLiteral("Added 2 days ago \u2022 ")));
        QVERIFY(whole && whole->startsWith(QStringLiteral("Added 2 days ago \u2022 ")));
        // A date without a time gives no description, just like text that is no date.
        QCOMPARE(MemberDisplay::metadataDescription(QStringLiteral("2025-03-08"), now), std::nullopt);
        QCOMPARE(MemberDisplay::metadataDescription(QStringLiteral("yesterday"), now), std::nullopt);
    }

    void usageTintAndText_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("usage");
        QTest::addColumn<UsageDisplay::Level>("level");
        QTest::addColumn<QString>("itemText");
        QTest::newRow("no limit, none used") << qint64(0) << qint64(0) << UsageDisplay::Level::noLimit << "0 items in use";
        // Limits of 0 and -1 both count as no limit, and the text then names the item, in the
        // singular for exactly one.
        QTest::newRow("no limit, one used") << qint64(-1) << qint64(1) << UsageDisplay::Level::noLimit << "1 item in use";
        QTest::newRow("one of five") << qint64(5) << qint64(1) << UsageDisplay::Level::low << "1/5 in use";
        // The thresholds belong to the higher level: 7 of 10 is already high, and 9 of 10 already
        // full.
        QTest::newRow("exactly 70 %") << qint64(10) << qint64(7) << UsageDisplay::Level::high << "7/10 in use";
        QTest::newRow("exactly 90 %") << qint64(10) << qint64(9) << UsageDisplay::Level::full << "9/10 in use";
        // Usage above the limit is shown as it is, not capped at 10/10.
        QTest::newRow("over full") << qint64(10) << qint64(12) << UsageDisplay::Level::full << "12/10 in use";
        QTest::newRow("negative usage") << qint64(0) << qint64(-2) << UsageDisplay::Level::noLimit << "-2 items in use";
    }
    void usageTintAndText()
    {
        QFETCH(qint64, limit);
        QFETCH(qint64, usage);
        QFETCH(UsageDisplay::Level, level);
        QFETCH(QString, itemText);
        QCOMPARE(UsageDisplay::level(limit, usage), level);
        QCOMPARE(UsageDisplay::text(limit, usage, QStringLiteral("item")), itemText);
    }
};

QTEST_MAIN(MemberDisplayTest)
#include "MemberDisplayTest.moc"
