#include "model/UuidText.h"

#include <QByteArrayView>

#include <array>

namespace pellor {

namespace {

constexpr qsizetype uuidLength = 36;

bool isHyphenPosition(qsizetype index)
{
    return index == 8 || index == 13 || index == 18 || index == 23;
}

// Hex digit values by ASCII code, -1 for every other character. Sync
// answers hold tens of thousands of identifiers: a table read beats the
// three range tests per digit.
constexpr std::array<signed char, 128> hexDigitValues = [] {
    std::array<signed char, 128> values{};
    values.fill(-1);
    for (int digit = 0; digit < 10; ++digit)
        values['0' + digit] = static_cast<signed char>(digit);
    for (int letter = 0; letter < 6; ++letter) {
        values['a' + letter] = static_cast<signed char>(10 + letter);
        values['A' + letter] = static_cast<signed char>(10 + letter);
    }
    return values;
}();

int hexValue(char16_t c)
{
    return c < hexDigitValues.size() ? hexDigitValues[c] : -1;
}

} // namespace

QString uuidText(const QUuid& id)
{
    // QUuid writes lower case in braces; the wire and every stored key want
    // upper case without them.
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    // The identifier's 16 bytes in their written order, read from its fields
    // without a temporary byte array.
    const unsigned char bytes[16] = {
        static_cast<unsigned char>(id.data1 >> 24), static_cast<unsigned char>(id.data1 >> 16),
        static_cast<unsigned char>(id.data1 >> 8),  static_cast<unsigned char>(id.data1),
        static_cast<unsigned char>(id.data2 >> 8),  static_cast<unsigned char>(id.data2),
        static_cast<unsigned char>(id.data3 >> 8),  static_cast<unsigned char>(id.data3),
        id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7],
    };
    QString text(uuidLength, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype position = 0;
    for (const unsigned char byte : bytes) {
        if (isHyphenPosition(position))
            out[position++] = u'-';
        out[position++] = digits[byte >> 4];
        out[position++] = digits[byte & 0x0F];
    }
    return text;
}

namespace {

// Either kind of text: what the service sent as a QString, or ASCII bytes
// read where they stand.
template <typename Text>
std::optional<QUuid> parseUuidText(Text text)
{
    if (text.size() != uuidLength)
        return std::nullopt;
    unsigned char bytes[16];
    qsizetype byteIndex = 0;
    for (qsizetype i = 0; i < uuidLength;) {
        if (isHyphenPosition(i)) {
            if (text[i].unicode() != u'-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexValue(char16_t(text[i].unicode()));
        const int low = hexValue(char16_t(text[i + 1].unicode()));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[byteIndex++] = static_cast<unsigned char>(high << 4 | low);
        i += 2;
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes, sizeof bytes));
}

} // namespace

std::optional<QUuid> parseUuid(QStringView text)
{
    return parseUuidText(text);
}

std::optional<QUuid> parseUuid(QLatin1StringView text)
{
    return parseUuidText(text);
}

} // namespace pellor
