#pragma once

#include <QString>

namespace pellor {

// A text from outside may hold half of a surrogate pair: the service's JSON
// can escape one ("\ud800"), and a paste or a cut by code units can leave
// one. UTF-8 cannot carry it (Qt writes "?" for it) and strict JSON readers
// refuse it, so each copy would read it differently. Every place a text
// comes in puts U+FFFD in place of each such unit, so a copy kept here
// equals the one it came from.

// `text` with U+FFFD in place of each surrogate without its partner; the
// same length, so offsets into it stay valid. A text that is already well
// formed is not copied.
void makeWellFormed(QString& text);
QString wellFormedText(QString text);

} // namespace pellor
