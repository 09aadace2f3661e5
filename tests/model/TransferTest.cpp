/*
 * Checks what two drag payloads look like as bytes, how they are read back and how they travel in
 * QMimeData. A board travels as its bare id, an item as a JSON object that also names the board it
 * comes from. Each type offers fromData, which throws TransferError, and tryFromData, which gives
 * no value for the same input. Reading from mime data likewise gives no value when the format is
 * absent or its bytes are unusable.
 */
#include "model/BoardTransfer.h"
#include "model/ItemTransfer.h"
#include "model/TransferError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QSet>
#include <QTest>

using namespace pellor;

namespace {

// Both ids end in letters written in lower case, so the tests can see that the payloads use upper
// case.
const QUuid itemId = QUuid::fromString(u"0f0e0d0c-0b0a-4908-8706-05040302abcd");
const QUuid boardId = QUuid::fromString(u"11111111-2222-4333-8444-5555555555ee");

// The domain and code of the error reading the bytes throws; no value when
// reading succeeded.
template <typename Read>
std::optional<std::pair<QString, int>> readError(Read read)
{
    // Only TransferError is turned into a value; an exception of another type passes through and
    // fails the test.
    try {
        read();
        return std::nullopt;
    } catch (const TransferError& error) {
        return std::pair(error.domain(), error.code());
    }
}

} // namespace

// The bytes of both drag payloads and how strictly they are read back.
class TransferTest : public QObject {
    Q_OBJECT
private slots:
    void boardPayloadIsTheUpperCaseId()
    {
        const QByteArray data = BoardTransfer{boardId}.toData();
        QCOMPARE(data, QByteArray("11111111-2222-4333-8444-5555555555EE"));
        QCOMPARE(BoardTransfer::fromData(data), BoardTransfer{boardId});
        // Writing uses upper case, but reading takes either.
        QCOMPARE(BoardTransfer::fromData(data.toLower()), BoardTransfer{boardId});
        QCOMPARE(BoardTransfer::mimeType(), QStringLiteral("net.pellor.board-id"));
    }

    void boardImportRefuses_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("trailing line break") << QByteArray("11111111-2222-4333-8444-5555555555EE\n");
        // QUuid::fromString accepts braces itself, so refusing them takes a stricter check than
        // that call.
        QTest::newRow("braces") << QByteArray("{11111111-2222-4333-8444-5555555555EE}");
        QTest::newRow("quoted") << QByteArray("\"11111111-2222-4333-8444-5555555555EE\"");
        // With the two invalid bytes the data still has 36 bytes, the length of a proper id, so a
        // length check alone would not refuse it.
        QTest::newRow("not utf-8") << QByteArray("11111111-2222-4333-8444-5555555555\xff\xfe");
        QTest::newRow("empty") << QByteArray();
    }
    void boardImportRefuses()
    {
        QFETCH(QByteArray, data);
        QCOMPARE(readError([&] { BoardTransfer::fromData(data); }), std::pair(QStringLiteral("BoardTransfer"), -1));
        QCOMPARE(BoardTransfer::tryFromData(data), std::nullopt);
    }

    void itemPayloadIsCompactJson()
    {
        const ItemTransfer transfer{itemId, boardId};
        const QByteArray data = transfer.toData();
        // Each quoted id takes 38 bytes, 76 for both. The quoted keys take 8 and 13, and braces,
        // colons and the comma add 5, which makes 102.
        QCOMPARE(data.size(), 102);
        QVERIFY(!data.contains(' '));
        // Parsed before comparing, so the order of the two members is not fixed by this test.
        const QJsonObject object = QJsonDocument::fromJson(data).object();
        QCOMPARE(object.size(), 2);
        QCOMPARE(object.value("itemId").toString(), QStringLiteral("0F0E0D0C-0B0A-4908-8706-05040302ABCD"));
        QCOMPARE(object.value("fromBoardId").toString(), QStringLiteral("11111111-2222-4333-8444-5555555555EE"));
        QCOMPARE(ItemTransfer::fromData(data), transfer);
        QCOMPARE(ItemTransfer::mimeType(), QStringLiteral("net.pellor.item-id"));
    }

    void itemImport_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("errorDomain"); // empty: accepted
        const QString item = QStringLiteral("ItemTransfer");
        const QString parser = QStringLiteral("QJsonParseError");
        QTest::newRow("members in the other order")
            << QByteArray(R"({"fromBoardId":"11111111-2222-4333-8444-5555555555ee","itemId":"0F0E0D0C-0B0A-4908-8706-05040302ABCD"})")
            << QString();
        QTest::newRow("extra string member")
            << QByteArray(R"({"itemId":"0F0E0D0C-0B0A-4908-8706-05040302ABCD","fromBoardId":"11111111-2222-4333-8444-5555555555EE","x":"y"})")
            << QString();
        // An unknown member is tolerated when its value is a string, as in the row above, but a
        // number makes the whole object invalid.
        QTest::newRow("extra number member")
            << QByteArray(R"({"itemId":"0F0E0D0C-0B0A-4908-8706-05040302ABCD","fromBoardId":"11111111-2222-4333-8444-5555555555EE","x":1})")
            << item;
        QTest::newRow("no source board") << QByteArray(R"({"itemId":"0F0E0D0C-0B0A-4908-8706-05040302ABCD"})") << item;
        QTest::newRow("item id not an id")
            << QByteArray(R"({"itemId":"card-7","fromBoardId":"11111111-2222-4333-8444-5555555555EE"})") << item;
        QTest::newRow("item id a number") << QByteArray(R"({"itemId":7,"fromBoardId":"11111111-2222-4333-8444-5555555555EE"})")
                                          << item;
        // An array is well-formed JSON, so the refusal comes from ItemTransfer. The bare id in the
        // next row fails in the parser and carries the parser's domain.
        QTest::newRow("array") << QByteArray(R"(["0F0E0D0C-0B0A-4908-8706-05040302ABCD"])") << item;
        QTest::newRow("not json") << QByteArray("0F0E0D0C-0B0A-4908-8706-05040302ABCD") << parser;
        QTest::newRow("empty") << QByteArray() << parser;
    }
    void itemImport()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, errorDomain);
        const auto error = readError([&] { ItemTransfer::fromData(data); });
        QCOMPARE(error.has_value(), !errorDomain.isEmpty());
        if (error) {
            QCOMPARE(error->first, errorDomain);
            // The code is fixed only for the type's own errors; for parser errors just the domain
            // is checked.
            if (errorDomain == u"ItemTransfer")
                QCOMPARE(error->second, -1);
            QCOMPARE(ItemTransfer::tryFromData(data), std::nullopt);
        } else {
            QCOMPARE(ItemTransfer::fromData(data), (ItemTransfer{itemId, boardId}));
        }
    }

    void payloadsCompareByEveryField()
    {
        const ItemTransfer a{itemId, boardId};
        const ItemTransfer b{itemId, QUuid::createUuid()};
        QVERIFY(a != b);
        // The repeated value collapses, which needs a hash that agrees with equality. The other
        // two share the item id and differ only in the board, yet both stay.
        QCOMPARE(QSet<ItemTransfer>({a, b, a}).size(), 2);
    }

    void travelInMimeData()
    {
        QMimeData mime;
        QCOMPARE(ItemTransfer::readFrom(mime), std::nullopt);
        // Both payloads go into one object and neither displaces the other, because each is stored
        // under its own mime type.
        ItemTransfer{itemId, boardId}.writeTo(mime);
        BoardTransfer{boardId}.writeTo(mime);
        QCOMPARE(ItemTransfer::readFrom(mime), (ItemTransfer{itemId, boardId}));
        QCOMPARE(BoardTransfer::readFrom(mime), BoardTransfer{boardId});
        // Setting the same format again replaces the valid board id, and reading then gives no
        // value instead of throwing.
        mime.setData(BoardTransfer::mimeType(), "garbage");
        QCOMPARE(BoardTransfer::readFrom(mime), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TransferTest)
#include "TransferTest.moc"
