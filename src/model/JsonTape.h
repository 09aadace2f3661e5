#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>

#include <memory>
#include <vector>

namespace pellor {

// A JSON text read in one pass into a flat list of tokens that point back
// into the text, for records to read their fields from. Keys are compared as
// bytes where they stand, and a string becomes a QString only when a field
// asks for it: reading a large answer costs less than building Qt's document
// of it and then searching every object of that by name.
//
// It takes what QJsonDocument::fromJson takes, leniencies included (a leading
// byte-order mark, raw control characters in strings, an unknown escape
// standing for its character, "1." and ".5" as numbers), an object or an
// array at the top, nested at most 1024 deep, and refuses the rest with a
// JsonDecodingError that says what is wrong and where.
//
// Tokens: an array is followed by its elements, an object by its members,
// each a key token and then the value's tokens.
class JsonTape {
public:
    enum class Type : quint8 { null, boolean, number, string, array, object };

    struct Token {
        // String: where its text begins, after the quote. Number: where its
        // literal begins.
        quint32 start = 0;
        // String or number: its length in bytes. Array: its elements. Object: its members.
        quint32 size = 0;
        // The index of the token after this value and everything it holds.
        quint32 next = 0;
        Type type = Type::null;
        quint8 flags = 0;
    };
    enum Flag : quint8 {
        hasEscapes = 1,       // a string with backslash escapes
        hasNonAscii = 2,      // a string with bytes beyond ASCII
        isTrue = 4,           // the boolean true
        isWholeLiteral = 8,   // a number written as a whole number that fits 64 bits
    };

    static constexpr int maximumDepth = 1024;

    // Throws JsonDecodingError when the text is not JSON.
    static std::shared_ptr<const JsonTape> parse(QByteArray text);

    const Token& token(quint32 index) const { return m_tokens[index]; }
    quint32 tokenCount() const { return quint32(m_tokens.size()); }

    // The bytes a string or number token stands on (a string's still escaped).
    QByteArrayView bytes(const Token& token) const
    {
        return QByteArrayView(m_text.constData() + token.start, token.size);
    }
    // A string token's text, escapes resolved; an escaped surrogate without
    // its partner reads as U+FFFD.
    QString string(const Token& token) const;
    // Whether a key token spells exactly `name` (ASCII).
    bool spells(const Token& key, QLatin1String name) const;

    // A number as a whole 64-bit number: a whole literal within range, or a
    // number whose value is whole and strictly within range. False otherwise.
    bool toInt64(const Token& token, qint64& out) const;
    double toDouble(const Token& token) const;

    // The value at `index` as Qt holds it.
    QJsonValue toJsonValue(quint32 index) const;
    static QJsonValue::Type jsonType(Type type);

private:
    class Parser;

    QByteArray m_text;
    std::vector<Token> m_tokens;
};

} // namespace pellor
