#include "model/UuidText.h"

#include <QByteArrayView>

namespace pellor {

namespace {

constexpr qsizetype uuidLength = 36;

bool isHyphenPosition(qsizetype index)
{
    return index == 8 || index == 13 || index == 18 || index == 23;
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

QString uuidText(const QUuid& id)
{
    // QUuid writes lower case in braces; the wire and every stored key want
    // upper case without them.
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    const QByteArray bytes = id.toRfc4122();
    QString text(uuidLength, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype position = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (isHyphenPosition(position))
            out[position++] = u'-';
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out[position++] = digits[byte >> 4];
        out[position++] = digits[byte & 0x0F];
    }
    return text;
}

std::optional<QUuid> parseUuid(QStringView text)
{
    if (text.size() != uuidLength)
        return std::nullopt;
    unsigned char bytes[16];
    qsizetype byteIndex = 0;
    for (qsizetype i = 0; i < uuidLength;) {
        if (isHyphenPosition(i)) {
            if (text[i] != u'-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexValue(text[i].unicode());
        const int low = hexValue(text[i + 1].unicode());
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[byteIndex++] = static_cast<unsigned char>(high << 4 | low);
        i += 2;
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes, sizeof bytes));
}

} // namespace pellor
