/*
 * Scans text for surrogates without a partner and overwrites each in place.
 */
#include "model/WellFormedText.h"

namespace pellor {

void makeWellFormed(QString& text)
{
    if (text.isValidUtf16())
        return;
    // data() detaches a shared string, so it is called only once a change is certain.
    QChar* const units = text.data();
    const qsizetype size = text.size();
    for (qsizetype index = 0; index < size; ++index) {
        if (units[index].isHighSurrogate() && index + 1 < size && units[index + 1].isLowSurrogate())
            ++index; // a pair
        else if (units[index].isSurrogate())
            units[index] = QChar::ReplacementCharacter;
    }
}

QString wellFormedText(QString text)
{
    makeWellFormed(text);
    return text;
}

} // namespace pellor
