/*
 * Checks how item statuses and storage options convert to and from text, and how statuses convert
 * to and from JSON, along with the listing order and hashes of both. Text rows pair an input with
 * an optional value, where an empty optional means the text must be refused. Accepted rows are
 * also converted back, so one row covers both directions. Text conversion reports a refusal
 * through the empty optional, JSON conversion by throwing.
 */
#include "model/ItemStatus.h"
#include "model/JsonDecodingError.h"
#include "model/StorageOption.h"

#include <QSet>
#include <QTest>

using namespace pellor;

// Both small enumerations of the board records: their text forms convert
// only exactly.
class ItemStatusTest : public QObject {
    Q_OBJECT
private slots:
    void statusFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<ItemStatus>>("status");
        QTest::newRow("TODO") << "TODO" << std::optional(ItemStatus::todo);
        QTest::newRow("IN_PROGRESS") << "IN_PROGRESS" << std::optional(ItemStatus::inProgress);
        QTest::newRow("DONE") << "DONE" << std::optional(ItemStatus::done);
        // This row and the next three each differ from a valid text in one respect, so trimming,
        // case folding or replacing spaces in the conversion would fail here.
        QTest::newRow("lower case") << "todo" << std::optional<ItemStatus>();
        QTest::newRow("title case") << "Done" << std::optional<ItemStatus>();
        QTest::newRow("space for underscore") << "IN PROGRESS" << std::optional<ItemStatus>();
        QTest::newRow("trailing space") << "DONE " << std::optional<ItemStatus>();
        QTest::newRow("empty") << "" << std::optional<ItemStatus>();
    }
    void statusFromText()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<ItemStatus>, status);
        QCOMPARE(itemStatusFromText(text), status);
        // Refused rows hold no status, and dereferencing an empty optional is undefined.
        if (status)
            QCOMPARE(itemStatusText(*status), text);
    }

    void statusCodedForm()
    {
        QCOMPARE(itemStatusToJson(ItemStatus::inProgress), QJsonValue("IN_PROGRESS"));
        QCOMPARE(itemStatusFromJson(QJsonValue("DONE")), ItemStatus::done);
        // An unknown text and a value that is not text raise the same exception type.
        QVERIFY_THROWS_EXCEPTION(JsonDecodingError, itemStatusFromJson(QJsonValue("ARCHIVED")));
        QVERIFY_THROWS_EXCEPTION(JsonDecodingError, itemStatusFromJson(QJsonValue(1)));
    }

    void casesInOrderAndHashedByText()
    {
        QCOMPARE(allItemStatuses(), (QList{ItemStatus::todo, ItemStatus::inProgress, ItemStatus::done}));
        // Both sides use the same seed, since equal inputs are sure to hash alike only under one
        // seed.
        QCOMPARE(qHash(ItemStatus::done, 7), qHash(QStringLiteral("DONE"), 7));
        QCOMPARE(QSet<ItemStatus>(allItemStatuses().begin(), allItemStatuses().end()).size(), 3);
        QCOMPARE(allStorageOptions(), (QList{StorageOption::local, StorageOption::cloud}));
        QCOMPARE(qHash(StorageOption::cloud, 7), qHash(QStringLiteral("cloud"), 7));
    }

    void storageFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<StorageOption>>("option");
        QTest::newRow("local") << "local" << std::optional(StorageOption::local);
        QTest::newRow("cloud") << "cloud" << std::optional(StorageOption::cloud);
        // Storage texts are lower case where status texts are upper case, so the two conversions
        // can't share one case rule.
        QTest::newRow("capitalised") << "Cloud" << std::optional<StorageOption>();
        QTest::newRow("upper case") << "LOCAL" << std::optional<StorageOption>();
        QTest::newRow("empty") << "" << std::optional<StorageOption>();
    }
    void storageFromText()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<StorageOption>, option);
        QCOMPARE(storageOptionFromText(text), option);
        if (option)
            QCOMPARE(storageOptionText(*option), text);
    }
};

QTEST_GUILESS_MAIN(ItemStatusTest)
#include "ItemStatusTest.moc"
