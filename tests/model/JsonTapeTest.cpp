#include "model/JsonDecodingError.h"
#include "model/JsonReader.h"
#include "model/JsonTape.h"
#include "model/WellFormedText.h"

#include "support/AwkwardTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

using namespace pellor;

namespace {

// Qt keeps half a surrogate pair that an escape stands for; the tape reads
// U+FFFD in its place.
QJsonValue wellFormed(const QJsonValue& value)
{
    if (value.isString())
        return wellFormedText(value.toString());
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& element : value.toArray())
            array.append(wellFormed(element));
        return array;
    }
    if (value.isObject()) {
        QJsonObject object;
        const QJsonObject original = value.toObject();
        for (auto member = original.begin(); member != original.end(); ++member)
            object.insert(wellFormedText(member.key()), wellFormed(member.value()));
        return object;
    }
    return value;
}

// What Qt makes of a text: its value, or nothing when it refuses it.
std::optional<QJsonValue> qtReading(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return wellFormed(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
}

// A text written as JSON escapes, unit for unit, as a service may write it.
QByteArray escaped(const QString& text)
{
    QByteArray json = "[\"";
    for (const QChar unit : text)
        json += "\\u" + QByteArray::number(unit.unicode(), 16).rightJustified(4, '0');
    return json + "\"]";
}

std::optional<QJsonValue> tapeReading(const QByteArray& text)
{
    try {
        return JsonTape::parse(text)->toJsonValue(0);
    } catch (const JsonDecodingError&) {
        return std::nullopt;
    }
}

// A sync answer as the service writes it: nulls for empty fields, escapes,
// text beyond ASCII, numbers of every form the grammar allows.
// (Its escaped quotes stand in an ordinary string: moc loses its way in a raw
// string that holds one.)
const QByteArray answer = "{\"board_name\": \"Caf\\u00e9 \\\"plans\\\"\", \"latest_checkpoint\": 1234567890123," R"(
    "new_items": [{"id": "0F0E0D0C-0B0A-4908-8706-050403020100", "content": "Buy milk \ud83e\udd5b\nand bread\t\/",
                   "status": "TODO", "board_id": "11111111-2222-4333-8444-555555555555",
                   "created_at": "2025-03-01T10:00:00Z", "created_by": "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE",
                   "assignee": null, "author": "anné@example.com", "order": -3, "updated_at": "2025-03-02T10:00:00Z",
                   "deleted_at": null, "archived_at": null, "revision": 7e0, "weight": -0.25E+2, "done": false,
                   "tags": [true, null, [], {}, 0, 1.5, "x"]}],
    "deleted_items": [], "modified_items": [], "conflicted_items": []})";

// An object of a few thousand members in no order, some names written
// twice and some beyond ASCII, with nested objects of their own.
QByteArray manyMembers()
{
    QRandomGenerator random(43);
    QByteArray text = "{";
    for (int member = 0; member < 3000; ++member) {
        const int name = int(random.bounded(2500));
        text += (member ? "," : "") + QByteArray("\"k") + QByteArray::number(name) + (name % 7 ? "" : "\xC3\xA9") + "\":";
        text += name % 5 ? QByteArray::number(member) : "{\"b\": " + QByteArray::number(member) + ", \"a\": [1]}";
    }
    return text + "}";
}

} // namespace

// The tape stands in for Qt's parser, so it must take and refuse the same
// texts and read the same values from them.
class JsonTapeTest : public QObject {
    Q_OBJECT
private slots:
    void readsWhatQtReads_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QList<QByteArray> texts{
            answer,
            "{}", "[]", " \t\r\n[1 , 2]\n", "\xEF\xBB\xBF{}", "\xEF\xBB\xBF\xEF\xBB\xBF{}", "\xEF\xBB[]",
            "1", "\"text\"", "null", "", " ", "{} x", "[1]]", "{}}", "\f[1]", "[1]\f",
            // Numbers.
            "[0, -0, 12, -12, 1.5, -0.5, 1e3, 1E+2, 2e-2, 0.0, -0.0]", "[.5]", "[-.5]", "[1.]", "[0.]", "[1.e5]",
            "[.]", "[-.]", "[-]", "[.e5]", "[1e]", "[1.5e+]", "[+1]", "[01]", "[00]", "[0x10]", "[1e400]", "[-1e400]",
            "[1e-400]", "[NaN]", "[Infinity]", "[-Infinity]",
            "[9223372036854775807, -9223372036854775808, 9223372036854775808, -9223372036854775809]",
            "[123456789012345678901234567890, 99999999999999999999e10]",
            // Strings.
            "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]", R"(["\u00e9\uD83D\uDE00"])", R"(["\ud800", "\uDE00\uD800"])", R"(["\x", "\q"])",
            R"(["\u12"])", R"(["\u12g4"])", R"(["\u0000"])", "[\"a\x01" "b\"]", QByteArray("[\"a\0b\"]", 7),
            "[\"\xC3\xA9\"]", "[\"\xF0\x9F\x98\x80\"]", "[\"\xEF\xBF\xBE\"]", "[\"\xFF\"]", "[\"\xC0\xAF\"]",
            "[\"\xE0\x80\x80\"]", "[\"\xED\xA0\x80\"]", "[\"\xF4\x90\x80\x80\"]", "[\"\xC3\"]", "[\"\\\xC3\xA9\"]",
            "[\"abc", "[\"abc\\",
            // Structure.
            "[1,]", "[,1]", "[1 2]", "{\"a\":1,}", "{\"a\"}", "{\"a\":}", "{1:2}", "{\"a\" 1}", "{\"a\":1 \"b\":2}",
            "[1,2", "{\"a\":1", "[true,false,null]", "[tru]", "[nul]", "[True]",
            R"({"a": 1, "a": 2})", R"({"b": {"c": [1, {"d": null}]}, "a": []})", R"({"": 0})",
            // A byte-order mark inside a string is text (see also keepsAByteOrderMarkAsText).
            "{\"content\":\"a\\n\xEF\xBB\xBF" "b\"}", "[\"\\u0041\xEF\xBB\xBF\\t\xEF\xBB\xBF\"]",
            "[\"\\uFEFF\xEF\xBB\xBF\"]", "{\"k\\n\xEF\xBB\xBF\": 1}",
            manyMembers(),
        };
        for (const QByteArray& text : texts)
            QTest::newRow(text.left(40).toPercentEncoding(" []{}\":,.-+\\").constData()) << text;
    }
    void readsWhatQtReads()
    {
        QFETCH(QByteArray, text);
        QCOMPARE(tapeReading(text), qtReading(text));
    }

    // Where Qt loses a byte-order mark, at the start of a string, the tape
    // keeps it: it is a character of the text like any other.
    void keepsAByteOrderMarkAsText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        const QString mark(QChar(0xFEFF));
        QTest::newRow("opening a string") << QByteArray("[\"\xEF\xBB\xBF" "b\"]") << mark + "b";
        QTest::newRow("the whole string") << QByteArray("[\"\xEF\xBB\xBF\"]") << mark;
        QTest::newRow("opening a string with escapes") << QByteArray("[\"\xEF\xBB\xBF\\n\"]") << mark + "\n";
        QTest::newRow("twice") << QByteArray("[\"\xEF\xBB\xBF\xEF\xBB\xBF\"]") << mark + mark;
    }
    void keepsAByteOrderMarkAsText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QCOMPARE(tapeReading(text), std::optional<QJsonValue>(QJsonArray{expected}));
    }

    // Half a surrogate pair, escaped, reads as U+FFFD wherever it stands; a
    // whole pair reads as it is.
    void readsHalfASurrogatePairAsAReplacement_data() { test::addLoneSurrogateRows(QStringLiteral("water the plants")); }
    void readsHalfASurrogatePairAsAReplacement()
    {
        QFETCH(QString, text);
        QFETCH(QString, wellFormed);
        const QByteArray json = escaped(text);
        QCOMPARE(tapeReading(json), std::optional<QJsonValue>(QJsonArray{wellFormed}));
        const auto tape = JsonTape::parse(json);
        QCOMPARE(tape->string(tape->token(1)), wellFormed);
        const QByteArray asKey = "{" + json.mid(1, json.size() - 2) + ": 1}";
        QCOMPARE(tapeReading(asKey), std::optional<QJsonValue>(QJsonObject{{wellFormed, 1}}));
    }

    void nestsAsDeepAsQt()
    {
        for (const int depth : {JsonTape::maximumDepth, JsonTape::maximumDepth + 1}) {
            const QByteArray text = QByteArray(depth, '[') + QByteArray(depth, ']');
            QCOMPARE(tapeReading(text).has_value(), qtReading(text).has_value());
        }
        QVERIFY(tapeReading(QByteArray(JsonTape::maximumDepth, '[') + QByteArray(JsonTape::maximumDepth, ']')));
    }

    // Damaged copies of a real answer: every byte changed, dropped or
    // doubled somewhere, Qt and the tape agree on each.
    void agreesWithQtOnDamagedAnswers()
    {
        QRandomGenerator random(38);
        const QByteArray alphabet = QByteArrayLiteral("{}[]\":,\\/ .-+0123456789eEnultrfasxu\x01\x7f\x80\xBF\xC3\xE2\xF0\xFF");
        for (int round = 0; round < 3000; ++round) {
            QByteArray text = answer;
            const int changes = 1 + int(random.bounded(3));
            for (int change = 0; change < changes; ++change) {
                const qsizetype at = random.bounded(text.size());
                const char byte = alphabet.at(random.bounded(alphabet.size()));
                switch (random.bounded(3)) {
                case 0:
                    text[at] = byte;
                    break;
                case 1:
                    text.remove(at, 1);
                    break;
                default:
                    text.insert(at, byte);
                    break;
                }
            }
            QVERIFY2(tapeReading(text) == qtReading(text), text.constData());
        }
    }

    void refusesWithWhereItStopped()
    {
        try {
            JsonTape::parse(R"({"a": [1, 2,]})");
            QFAIL("the text should have been refused");
        } catch (const JsonDecodingError& error) {
            QCOMPARE(error.reason(), QStringLiteral("not valid JSON: object is missing after a comma at offset 12"));
        }
    }

    // Numbers read as whole 64-bit numbers exactly, whatever their form.
    void readsWholeNumbers_data()
    {
        QTest::addColumn<QByteArray>("literal");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("small") << QByteArray("42") << std::optional<qint64>(42);
        QTest::newRow("negative zero") << QByteArray("-0") << std::optional<qint64>(0);
        QTest::newRow("beyond a double's precision") << QByteArray("9007199254740993") << std::optional<qint64>(9007199254740993);
        QTest::newRow("maximum") << QByteArray("9223372036854775807")
                                 << std::optional<qint64>(std::numeric_limits<qint64>::max());
        QTest::newRow("minimum") << QByteArray("-9223372036854775808")
                                 << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::newRow("whole with a fraction part") << QByteArray("4.0") << std::optional<qint64>(4);
        QTest::newRow("whole with an exponent") << QByteArray("15e2") << std::optional<qint64>(1500);
        QTest::newRow("fraction") << QByteArray("4.5") << std::optional<qint64>();
        QTest::newRow("past the maximum") << QByteArray("9223372036854775808") << std::optional<qint64>();
        QTest::newRow("past the minimum") << QByteArray("-9223372036854775809") << std::optional<qint64>();
        QTest::newRow("rounding to the minimum") << QByteArray("-9223372036854775808.0") << std::optional<qint64>();
        QTest::newRow("far beyond") << QByteArray("1e19") << std::optional<qint64>();
    }
    void readsWholeNumbers()
    {
        QFETCH(QByteArray, literal);
        QFETCH(std::optional<qint64>, expected);
        const auto tape = JsonTape::parse("[" + literal + "]");
        qint64 value = 0;
        const bool read = tape->toInt64(tape->token(1), value);
        QCOMPARE(read ? std::optional<qint64>(value) : std::nullopt, expected);
    }

    // A name written twice counts once, with its later value, as in Qt.
    void readsTheLaterOfTwoMembersOfOneName()
    {
        const JsonReader reader(JsonObjectView(JsonTape::parse(R"({"revision": 1, "content": "a", "revision": 2})"), 0));
        QCOMPARE(reader.int64("revision"), 2);
        QCOMPARE(reader.string("content"), QStringLiteral("a"));
    }
};

QTEST_GUILESS_MAIN(JsonTapeTest)
#include "JsonTapeTest.moc"
