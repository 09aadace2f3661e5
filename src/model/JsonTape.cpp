/*
 * Turns JSON text into a flat array of tokens, then reads strings, numbers and Qt JSON values back
 * out of it. JsonTape::parse stores the text in the tape and runs the nested Parser over it once,
 * checking syntax, UTF-8 and number range as it goes. Tokens lie in document order and hold
 * offsets into that text rather than copies, so the two must stay together unchanged. A
 * container's token is followed by those of its contents, and its next index leads past them all.
 * The reading methods decode on demand and lean on the flags the parser set, without checking the
 * text again.
 */
#include "model/JsonTape.h"

#include "model/JsonDecodingError.h"
#include "model/WellFormedText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace pellor {

namespace {

// Bytes that end the quick scan of a string: its closing quote, an escape,
// and the first byte of a character beyond ASCII, which is checked.
constexpr std::array<bool, 256> stringStops = [] {
    // The table has an entry for all 256 byte values, so a lookup must go through unsigned char: a
    // plain char may be negative. Control bytes are not marked, so a raw tab or newline inside a
    // string is kept as text.
    std::array<bool, 256> stops{};
    stops['"'] = true;
    stops['\\'] = true;
    for (int byte = 0x80; byte < 0x100; ++byte)
        stops[byte] = true;
    return stops;
}();

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns -1 for a byte that is no hex digit, since 0 is a valid result.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hex digits of a \u escape, or -1.
int hexQuad(const char* digits)
{
    // Reads four bytes without a bounds check, so the caller must know they are there. "00e9"
    // builds up as 0, 0, 14, 233.
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(digits[i]);
        if (digit < 0)
            return -1;
        value = value << 4 | digit;
    }
    return value;
}

// Continuation bytes have the top bits 10, which is the range 0x80 to 0xBF.
bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at `at`, or 0: overlong
// forms, surrogates and code points beyond U+10FFFF are refused, as Qt does.
int utf8Length(const char* at, const char* end)
{
    const auto byte = [&](int i) { return static_cast<unsigned char>(at[i]); };
    const unsigned char lead = byte(0);
    const qsizetype left = end - at;
    if (lead < 0x80)
        return 1;
    // 0x80 to 0xBF are continuation bytes with no lead, and 0xC0 and 0xC1 could only start
    // overlong forms.
    if (lead < 0xC2)
        return 0;
    if (lead < 0xE0)
        return left >= 2 && isContinuation(byte(1)) ? 2 : 0;
    if (lead < 0xF0) {
        // The length test has to come first: it keeps the reads of the later bytes inside the text
        // when a character is cut off at its end.
        if (left < 3 || !isContinuation(byte(2)))
            return 0;
        const unsigned char second = byte(1);
        // After 0xE0 a second byte below 0xA0 would be an overlong form; after 0xED one above 0x9F
        // would be a surrogate.
        const bool fits = lead == 0xE0 ? second >= 0xA0 && second <= 0xBF
                          : lead == 0xED ? second >= 0x80 && second <= 0x9F
                                         : isContinuation(second);
        return fits ? 3 : 0;
    }
    if (lead < 0xF5) {
        if (left < 4 || !isContinuation(byte(2)) || !isContinuation(byte(3)))
            return 0;
        const unsigned char second = byte(1);
        // After 0xF0 a second byte below 0x90 would be an overlong form. After 0xF4 one above 0x8F
        // passes the last code point: F4 90 80 80 would be U+110000.
        const bool fits = lead == 0xF0 ? second >= 0x90 && second <= 0xBF
                          : lead == 0xF4 ? second >= 0x80 && second <= 0x8F
                                         : isContinuation(second);
        return fits ? 4 : 0;
    }
    return 0;
}

// Succeeds only if the entire literal is an integer that fits 64 bits. The end check matters
// because from_chars stops quietly at the first byte it cannot use: "4.0" would otherwise read as
// 4. The view needs no terminating zero.
bool parseWhole(QByteArrayView literal, qint64& out)
{
    const char* first = literal.data();
    const char* last = first + literal.size();
    const auto [end, error] = std::from_chars(first, last, out);
    return error == std::errc() && end == last;
}

} // namespace

// A recursive-descent parser over borrowed text: it keeps raw pointers into the bytes and a
// reference to the token vector, so both must outlive it and the bytes must not move. Each parse
// step starts at m_at and leaves it just past what it consumed. Errors leave by exception, with
// the tokens so far still in the vector.
class JsonTape::Parser {
public:
    Parser(const QByteArray& text, std::vector<Token>& tokens)
        : m_begin(text.constData())
        , m_at(m_begin)
        , m_end(m_begin + text.size())
        , m_tokens(tokens)
    {
    }

    void parseDocument()
    {
        // Qt skips one byte-order mark.
        if (m_end - m_at >= 3 && std::memcmp(m_at, "\xEF\xBB\xBF", 3) == 0)
            m_at += 3;
        skipSpace();
        // The top level must be an object or an array; a bare string, number or word is refused
        // here, although parseValue would take it.
        if (m_at >= m_end || (*m_at != '{' && *m_at != '['))
            fail("illegal value");
        parseValue(0);
        skipSpace();
        if (m_at != m_end)
            fail("garbage at the end of the document");
    }

private:
    // The offset is counted in bytes from the start of the text, including a byte-order mark that
    // was skipped.
    [[noreturn]] void fail(const char* reason) const
    {
        throw JsonDecodingError(QString(), QStringLiteral("not valid JSON: %1 at offset %2")
                                               .arg(QLatin1String(reason))
                                               .arg(m_at - m_begin));
    }

    // Appends a token whose next is the one right after it, which is final for scalars and keys;
    // parseContainer moves it on for containers. The index is returned, not a reference, because
    // later pushes may reallocate the vector.
    quint32 push(Type type, quint8 flags = 0)
    {
        const auto index = quint32(m_tokens.size());
        Token token;
        token.type = type;
        token.flags = flags;
        token.next = index + 1;
        m_tokens.push_back(token);
        return index;
    }

    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    void parseValue(int depth)
    {
        skipSpace();
        if (m_at >= m_end)
            fail("illegal value");
        switch (*m_at) {
        case '{':
            parseContainer(Type::object, depth + 1);
            return;
        case '[':
            parseContainer(Type::array, depth + 1);
            return;
        case '"':
            parseString(push(Type::string));
            return;
        case 't':
            parseWord("true", Type::boolean, isTrue);
            return;
        case 'f':
            parseWord("false", Type::boolean, 0);
            return;
        case 'n':
            parseWord("null", Type::null, 0);
            return;
        default:
            if (*m_at == '-' || *m_at == '.' || isDigit(*m_at)) {
                parseNumber();
                return;
            }
            fail("illegal value");
        }
    }

    // What follows the word is not looked at here. In "truex" the word is taken and the caller
    // then fails on the x, where it expects a comma or a closing bracket.
    void parseWord(const char* word, Type type, quint8 flags)
    {
        const auto length = qsizetype(std::strlen(word));
        if (m_end - m_at < length || std::memcmp(m_at, word, size_t(length)) != 0)
            fail("illegal value");
        m_at += length;
        push(type, flags);
    }

    void parseContainer(Type type, int depth)
    {
        // Parsing recurses once per level, so this limit bounds the stack used here and later by
        // toJsonValue, which recurses over the same nesting.
        if (depth > maximumDepth)
            fail("too deeply nested document");
        const bool object = type == Type::object;
        const char close = object ? '}' : ']';
        // The container's token goes in before its contents, which places its first key or element
        // at index + 1. Its size and next are filled in at the end, once they are known.
        const quint32 index = push(type);
        ++m_at;
        quint32 count = 0;
        skipSpace();
        if (m_at < m_end && *m_at == close) {
            ++m_at;
        } else {
            for (;;) {
                if (object) {
                    skipSpace();
                    if (m_at >= m_end || *m_at != '"')
                        fail(count == 0 ? "unterminated object" : "object is missing after a comma");
                    // A key takes one string token and its value starts at the very next index.
                    // Readers rely on this pairing when they take key + 1 as the value.
                    parseString(push(Type::string));
                    skipSpace();
                    if (m_at >= m_end || *m_at != ':')
                        fail("missing name separator");
                    ++m_at;
                }
                skipSpace();
                // Catches a closing bracket where a value is due, as in "[1,]" or {"a":}.
                if (m_at < m_end && *m_at == close)
                    fail("object is missing after a comma");
                parseValue(depth);
                ++count;
                skipSpace();
                if (m_at >= m_end)
                    fail(object ? "unterminated object" : "unterminated array");
                if (*m_at == ',') {
                    ++m_at;
                    continue;
                }
                if (*m_at == close) {
                    ++m_at;
                    break;
                }
                fail(object ? "unterminated object" : "missing value separator");
            }
        }
        // Looked up again by index because parsing the contents may have moved the tokens. For
        // {"a":[1,2]} the tokens are object 0, key 1, array 2, numbers 3 and 4: the array gets
        // size 2 and next 5, the object size 1 (members, not tokens) and next 5.
        Token& token = m_tokens[index];
        token.size = count;
        token.next = quint32(m_tokens.size());
    }

    // Validates the string and records where it lies, but decodes nothing; string() does that when
    // the text is wanted. The token at this index must already have been pushed.
    void parseString(quint32 index)
    {
        ++m_at; // the opening quote
        const char* start = m_at;
        quint8 flags = 0;
        for (;;) {
            while (m_at < m_end && !stringStops[static_cast<unsigned char>(*m_at)])
                ++m_at;
            if (m_at >= m_end)
                fail("unterminated string");
            if (*m_at == '"')
                break;
            if (*m_at == '\\') {
                flags |= hasEscapes;
                ++m_at;
                if (m_at >= m_end)
                    fail("unterminated string");
                if (*m_at == 'u') {
                    // Five bytes are the u and its four digits. string() converts the digits
                    // without checking them again, so a bad escape must be stopped here.
                    if (m_end - m_at < 5 || hexQuad(m_at + 1) < 0)
                        fail("invalid escape sequence");
                    m_at += 5;
                    continue;
                }
                // Any other escaped byte stands for itself, read as Latin-1
                // (a character beyond ASCII loses its lead byte to it).
                ++m_at;
                continue;
            }
            const int length = utf8Length(m_at, m_end);
            if (length == 0)
                fail("invalid UTF8 string");
            flags |= hasNonAscii;
            m_at += length;
        }
        // The range leaves out the quotes and counts bytes as written, with escapes still in
        // place: "a\n" has size 3 but decodes to two characters.
        Token& token = m_tokens[index];
        token.start = quint32(start - m_begin);
        token.size = quint32(m_at - start);
        token.flags = flags;
        ++m_at; // the closing quote
    }

    void parseNumber()
    {
        const char* start = m_at;
        if (*m_at == '-')
            ++m_at;
        const char* digits = m_at;
        // A leading zero stands alone: "01" is a zero and then garbage.
        if (m_at < m_end && *m_at == '0')
            ++m_at;
        else
            while (m_at < m_end && isDigit(*m_at))
                ++m_at;
        // One digit on either side of the point is enough: ".5" and "5." get past this check,
        // while "-" and "." do not.
        bool anyDigit = m_at > digits;
        bool whole = true;
        if (m_at < m_end && *m_at == '.') {
            whole = false;
            const char* fraction = ++m_at;
            while (m_at < m_end && isDigit(*m_at))
                ++m_at;
            anyDigit = anyDigit || m_at > fraction;
        }
        if (!anyDigit)
            fail("illegal number");
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
            whole = false;
            ++m_at;
            if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            const char* exponent = m_at;
            while (m_at < m_end && isDigit(*m_at))
                ++m_at;
            if (m_at == exponent)
                fail("illegal number");
        }
        const QByteArrayView literal(start, m_at - start);
        // Used only while whole holds, when everything from digits to m_at is a digit; the sign is
        // not counted.
        const qsizetype digitCount = m_at - digits;
        qint64 unused = 0;
        // Up to 18 digits always fit 64 bits; longer ones are checked.
        if (whole && (digitCount <= 18 || parseWhole(literal, unused))) {
            push(Type::number, isWholeLiteral);
        } else {
            // Reached by fractions, exponents and integers beyond 64 bits. The conversion is done
            // just to refuse values no finite double can hold, such as 1e400; its result is not
            // stored.
            bool ok = false;
            const double value = literal.toDouble(&ok);
            if (!ok || !std::isfinite(value))
                fail("illegal number");
            push(Type::number);
        }
        Token& token = m_tokens.back();
        token.start = quint32(start - m_begin);
        token.size = quint32(literal.size());
    }

    const char* m_begin;
    const char* m_at;
    const char* m_end;
    std::vector<Token>& m_tokens;
};

std::shared_ptr<const JsonTape> JsonTape::parse(QByteArray text)
{
    // Offsets, sizes and token indexes are 32 bits wide. Every token consumes at least one byte of
    // the text, so this single limit keeps all three in range.
    if (text.size() >= qsizetype(std::numeric_limits<quint32>::max()))
        throw JsonDecodingError(QString(), QStringLiteral("not valid JSON: the text is too long"));
    auto tape = std::make_shared<JsonTape>();
    // The text must be in its final place before the Parser takes pointers into it. If parsing
    // throws, the unfinished tape is destroyed and the caller gets none.
    tape->m_text = std::move(text);
    // About one token for every dozen bytes of a typical answer.
    tape->m_tokens.reserve(size_t(tape->m_text.size() / 12 + 16));
    Parser(tape->m_text, tape->m_tokens).parseDocument();
    return tape;
}

QString JsonTape::string(const Token& token) const
{
    const char* at = m_text.constData() + token.start;
    // Without escapes or non-ASCII characters the bytes are plain ASCII, which reads the same as
    // Latin-1 and needs no decoder.
    if (!(token.flags & (hasEscapes | hasNonAscii)))
        return QString::fromLatin1(at, token.size);
    // One decoder for the whole string, told to keep a byte-order mark: it
    // is text here, whether it opens the string or follows an escape. (A
    // fresh conversion per run would drop it at the start of every run.)
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    // Never more UTF-16 units than bytes: every escape and every multi-byte
    // character is at least as long as what it stands for.
    QString text(qsizetype(token.size), Qt::Uninitialized);
    QChar* const begin = text.data();
    QChar* out = begin;
    if (!(token.flags & hasEscapes)) {
        out = utf8.appendToBuffer(out, QByteArrayView(at, token.size));
        text.truncate(out - begin);
        return text;
    }
    const char* const end = at + token.size;
    bool escapedSurrogate = false;
    while (at < end) {
        const char* run = at;
        while (at < end && *at != '\\')
            ++at;
        if (at > run)
            out = utf8.appendToBuffer(out, QByteArrayView(run, at - run));
        if (at >= end)
            break;
        ++at; // the backslash
        switch (*at) {
        case 'b':
            *out++ = QChar(u'\b');
            break;
        case 'f':
            *out++ = QChar(u'\f');
            break;
        case 'n':
            *out++ = QChar(u'\n');
            break;
        case 'r':
            *out++ = QChar(u'\r');
            break;
        case 't':
            *out++ = QChar(u'\t');
            break;
        case 'u': {
            const QChar unit(char16_t(hexQuad(at + 1)));
            escapedSurrogate = escapedSurrogate || unit.isSurrogate();
            *out++ = unit;
            // Skips the u and its four digits, then continues past the shared ++at below, which is
            // meant for one-letter escapes.
            at += 5;
            continue;
        }
        // Covers the quote, the backslash and the slash, as well as any letter without a meaning
        // of its own.
        default:
            *out++ = QChar(char16_t(static_cast<unsigned char>(*at)));
            break;
        }
        ++at;
    }
    // The buffer was sized by byte count, so the unused tail is cut off.
    text.truncate(out - begin);
    // Only an escape can leave half a pair: raw UTF-8 holding one is refused.
    if (escapedSurrogate)
        makeWellFormed(text);
    return text;
}

bool JsonTape::spells(const Token& key, QLatin1String name) const
{
    if (key.flags & hasEscapes)
        return string(key) == name;
    return key.size == quint32(name.size())
        && std::memcmp(m_text.constData() + key.start, name.data(), size_t(name.size())) == 0;
}

bool JsonTape::toInt64(const Token& token, qint64& out) const
{
    if (token.type != Type::number)
        return false;
    // A literal with this flag was checked to fit 64 bits during parsing, so the lowest value,
    // -9223372036854775808, does read when written as a plain integer.
    if (token.flags & isWholeLiteral)
        return parseWhole(bytes(token), out);
    // Whole values written otherwise ("4.0", "1e3") read as well; -2^63 is
    // left out, since every literal a little below it rounds to exactly it.
    const double value = toDouble(token);
    // The range is tested before the cast, because converting a double outside qint64 is
    // undefined; 2^63 itself is already one too many. "1e3" gives 1000, while 5.5 fails as its
    // truncation is 5.
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0) || std::trunc(value) != value)
        return false;
    out = qint64(value);
    return true;
}

// Does not check the token's type; the caller must pass a number.
double JsonTape::toDouble(const Token& token) const
{
    qint64 whole = 0;
    if ((token.flags & isWholeLiteral) && parseWhole(bytes(token), whole))
        return double(whole);
    return bytes(token).toDouble();
}

QJsonValue::Type JsonTape::jsonType(Type type)
{
    switch (type) {
    case Type::null:
        return QJsonValue::Null;
    case Type::boolean:
        return QJsonValue::Bool;
    case Type::number:
        return QJsonValue::Double;
    case Type::string:
        return QJsonValue::String;
    case Type::array:
        return QJsonValue::Array;
    case Type::object:
        return QJsonValue::Object;
    }
    return QJsonValue::Undefined;
}

// Builds a detached Qt value for the token at this index and everything below it, recursing into
// containers. Strings are decoded and copied, so the result does not depend on the tape.
QJsonValue JsonTape::toJsonValue(quint32 index) const
{
    const Token& value = token(index);
    switch (value.type) {
    case Type::null:
        return QJsonValue(QJsonValue::Null);
    case Type::boolean:
        return QJsonValue(bool(value.flags & isTrue));
    case Type::number: {
        qint64 whole = 0;
        if ((value.flags & isWholeLiteral) && parseWhole(bytes(value), whole))
            return QJsonValue(whole);
        // Qt keeps a whole value within 64 bits as an integer, however written.
        const double number = toDouble(value);
        if (number >= -9223372036854775808.0 && number < 9223372036854775808.0 && std::trunc(number) == number)
            return QJsonValue(qint64(number));
        return QJsonValue(number);
    }
    case Type::string:
        return QJsonValue(string(value));
    case Type::array: {
        QJsonArray array;
        // Following next steps over a nested element's whole contents; adding 1 would walk into
        // them.
        for (quint32 element = index + 1; element < value.next; element = token(element).next)
            array.append(toJsonValue(element));
        return array;
    }
    case Type::object: {
        // Qt keeps an object's members sorted by name, and an insert in the
        // middle moves every member after it: members inserted as written
        // would cost time in the square of their number. Sorted first, each
        // insert lands at the end.
        std::vector<std::pair<QString, quint32>> members;
        members.reserve(value.size);
        // key + 1 is the member's value, and that value's next is the following key, or the
        // object's own next after the last member.
        for (quint32 key = index + 1; key < value.next; key = token(key + 1).next)
            members.emplace_back(string(token(key)), key + 1);
        const auto byName = [](const auto& a, const auto& b) { return a.first < b.first; };
        // Qt writes its members sorted; such an object needs no sorting.
        if (!std::is_sorted(members.begin(), members.end(), byName))
            std::stable_sort(members.begin(), members.end(), byName);
        // The sort is stable, so members of the same name stay in the order written and sit next
        // to each other. In {"a":1,"a":2} the first is skipped without being converted and a
        // becomes 2.
        QJsonObject object;
        for (size_t at = 0; at < members.size(); ++at) {
            // A later member of the same name replaces an earlier one, as in Qt.
            if (at + 1 < members.size() && members[at + 1].first == members[at].first)
                continue;
            object.insert(members[at].first, toJsonValue(members[at].second));
        }
        return object;
    }
    }
    return {};
}

} // namespace pellor
