/*
 * Takes the one-time token out of a callback URL by a chain of checks, the first failure of which
 * returns nullopt. oneTimeToken cuts scheme, fragment, authority and path off the text in turn,
 * then searches the query items; hostOf reduces the authority to its host, and percentDecoded
 * turns item names and the token into text. The pieces are views into the caller's string until
 * they are decoded.
 */
#include "account/AuthCallback.h"

#include <QByteArray>
#include <QList>
#include <QStringDecoder>

namespace pellor {

namespace {

const QString expectedScheme = QStringLiteral("pellor");
const QString expectedHost = QStringLiteral("auth");
const QString expectedPath = QStringLiteral("/callback");
const QString tokenName = QStringLiteral("ott");

bool isAsciiLetter(QChar character)
{
    return (character >= u'a' && character <= u'z') || (character >= u'A' && character <= u'Z');
}

bool isAsciiDigit(QChar character)
{
    return character >= u'0' && character <= u'9';
}

bool isSchemeText(QStringView scheme)
{
    if (scheme.isEmpty() || !isAsciiLetter(scheme.front()))
        return false;
    for (const QChar character : scheme) {
        if (!isAsciiLetter(character) && !isAsciiDigit(character) && character != u'+' && character != u'-'
            && character != u'.')
            return false;
    }
    return true;
}

int hexValue(QChar character)
{
    if (isAsciiDigit(character))
        return character.unicode() - '0';
    if (character >= u'a' && character <= u'f')
        return character.unicode() - 'a' + 10;
    if (character >= u'A' && character <= u'F')
        return character.unicode() - 'A' + 10;
    return -1;
}

// Strict percent-decoding into UTF-8 text: a broken escape or bytes that are
// not UTF-8 make the whole callback unreadable.
std::optional<QString> percentDecoded(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text[index];
        if (character != u'%') {
            // The cast loses nothing, because oneTimeToken has already refused characters outside
            // printable ASCII.
            bytes.append(char(character.unicode()));
            continue;
        }
        // In "a%4" the percent sign is at index 1 and 1 + 2 reaches the size 3, so the escape is
        // refused before a read past the end.
        if (index + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[index + 1]);
        const int low = hexValue(text[index + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%41" gives 4 * 16 + 1 = 65, an "A". Bytes are collected first because one character may
        // span several escapes, as in "%C3%A9".
        bytes.append(char(high * 16 + low));
        index += 2;
    }
    // Stateless makes a sequence cut off at the end an error instead of one waiting for more
    // bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// The host of an authority: without user information and without a port.
std::optional<QStringView> hostOf(QStringView authority)
{
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    // "auth:80" and "auth:" both give "auth", while "auth:8x" has no readable host.
    if (const qsizetype colon = authority.lastIndexOf(u':'); colon >= 0) {
        for (const QChar character : authority.mid(colon + 1)) {
            if (!isAsciiDigit(character))
                return std::nullopt;
        }
        authority = authority.left(colon);
    }
    return authority;
}

} // namespace

std::optional<QString> AuthCallback::oneTimeToken(QStringView url)
{
    // A URL is printable ASCII; anything else is not one.
    for (const QChar character : url) {
        if (character.unicode() <= 0x20 || character.unicode() >= 0x7f)
            return std::nullopt;
    }

    const qsizetype colon = url.indexOf(u':');
    if (colon < 0 || !isSchemeText(url.left(colon)) || url.left(colon) != expectedScheme)
        return std::nullopt;

    QStringView rest = url.mid(colon + 1);
    // The fragment goes first, so that a "?" or "/" inside it is not taken for a query or path.
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0)
        rest = rest.left(hash);
    if (!rest.startsWith(u"//"))
        return std::nullopt; // no authority, so no host
    rest = rest.mid(2);

    qsizetype authorityEnd = rest.size();
    for (qsizetype index = 0; index < rest.size(); ++index) {
        if (rest[index] == u'/' || rest[index] == u'?') {
            authorityEnd = index;
            break;
        }
    }
    const std::optional<QStringView> host = hostOf(rest.left(authorityEnd));
    if (!host || *host != expectedHost)
        return std::nullopt;

    rest = rest.mid(authorityEnd);
    const qsizetype question = rest.indexOf(u'?');
    const QStringView path = question >= 0 ? rest.left(question) : rest;
    if (path != expectedPath || question < 0)
        return std::nullopt;

    const QStringView query = rest.mid(question + 1);
    if (query.isEmpty())
        return std::nullopt; // "?" alone carries no item

    for (const QStringView item : query.split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        // Names are compared after decoding, so "%6Ftt=1" counts as "ott". Values of other items
        // are not decoded.
        const std::optional<QString> name = percentDecoded(equals >= 0 ? item.left(equals) : item);
        if (!name)
            return std::nullopt;
        if (*name != tokenName)
            continue;
        if (equals < 0)
            return std::nullopt; // the first "ott" decides, and it has no value
        // Only the first "=" separates: "ott=a=b" yields "a=b", and "ott=" yields an empty token,
        // not nullopt.
        return percentDecoded(item.mid(equals + 1));
    }
    return std::nullopt;
}

} // namespace pellor
