#include "model/Graphemes.h"

#include <unicode/ubrk.h>

#include <memory>

namespace pellor {

namespace {

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// One character break iterator per thread: opening one loads ICU's rules,
// and an iterator must not be shared between threads.
UBreakIterator* characterIterator()
{
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* opened = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        return std::unique_ptr<UBreakIterator, BreakIteratorCloser>(U_SUCCESS(status) ? opened : nullptr);
    }();
    return iterator.get();
}

// Calls `visit(start, end)` for each character; stops when it returns false.
template <typename Visit>
void forEachGrapheme(QStringView text, Visit visit)
{
    if (text.isEmpty())
        return;
    UBreakIterator* iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    if (iterator)
        ubrk_setText(iterator, reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()), &status);
    if (!iterator || U_FAILURE(status)) {
        // Without ICU's rules fall back to code points, which never splits a
        // surrogate pair.
        qsizetype start = 0;
        while (start < text.size()) {
            const qsizetype end = start + (text[start].isHighSurrogate() && start + 1 < text.size() ? 2 : 1);
            if (!visit(start, end))
                return;
            start = end;
        }
        return;
    }
    int32_t start = ubrk_first(iterator);
    for (int32_t end = ubrk_next(iterator); end != UBRK_DONE; start = end, end = ubrk_next(iterator)) {
        if (!visit(start, end))
            break;
    }
    // Do not keep pointing at text the caller may free.
    ubrk_setText(iterator, nullptr, 0, &status);
}

} // namespace

QList<QStringView> graphemeClusters(QStringView text)
{
    QList<QStringView> clusters;
    forEachGrapheme(text, [&](qsizetype start, qsizetype end) {
        clusters.append(text.mid(start, end - start));
        return true;
    });
    return clusters;
}

qsizetype graphemeCount(QStringView text)
{
    qsizetype count = 0;
    forEachGrapheme(text, [&](qsizetype, qsizetype) {
        ++count;
        return true;
    });
    return count;
}

QString leftGraphemes(QStringView text, qsizetype count)
{
    if (count <= 0)
        return QString();
    qsizetype taken = 0;
    qsizetype length = text.size();
    forEachGrapheme(text, [&](qsizetype, qsizetype end) {
        if (++taken < count)
            return true;
        length = end;
        return false;
    });
    return text.left(length).toString();
}

} // namespace pellor
