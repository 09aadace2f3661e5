#include "model/WellFormedText.h"

namespace pellor {

bool hasLoneSurrogate(QStringView text)
{
    return !text.isValidUtf16();
}

bool makeWellFormed(QString& text)
{
    if (!hasLoneSurrogate(text))
        return false;
    QChar* const units = text.data();
    const qsizetype size = text.size();
    for (qsizetype index = 0; index < size; ++index) {
        if (units[index].isHighSurrogate() && index + 1 < size && units[index + 1].isLowSurrogate())
            ++index; // a pair
        else if (units[index].isSurrogate())
            units[index] = QChar::ReplacementCharacter;
    }
    return true;
}

QString wellFormedText(QString text)
{
    makeWellFormed(text);
    return text;
}

} // namespace pellor
