#pragma once

// Frames of a fade held part-way (see Animations::fadeVisible), for the
// tests of motion: the fade is stopped at a point of its course and the
// widget grabbed there.

#include <QGraphicsEffect>
#include <QImage>
#include <QPropertyAnimation>
#include <QWidget>

#include <cstdlib>

namespace pellor::test {

// The fade running on `widget` now, if any.
inline QPropertyAnimation* runningFade(const QWidget* widget)
{
    const QGraphicsEffect* effect = widget->graphicsEffect();
    if (!effect)
        return nullptr;
    const auto running = effect->findChildren<QPropertyAnimation*>();
    return running.isEmpty() ? nullptr : running.last();
}

// Stops the fade of `widget` at `ms` into it; false when no fade runs.
inline bool holdFade(const QWidget* widget, int ms)
{
    QPropertyAnimation* fade = runningFade(widget);
    if (!fade)
        return false;
    fade->pause();
    fade->setCurrentTime(ms);
    return true;
}

inline void resumeFade(const QWidget* widget)
{
    if (QPropertyAnimation* fade = runningFade(widget))
        fade->resume();
}

// How far apart two frames of one size are: the mean difference of their channels.
inline double frameDistance(const QImage& first, const QImage& second)
{
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size() || a.isNull())
        return -1;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(rowA[x]) - qRed(rowB[x])) + std::abs(qGreen(rowA[x]) - qGreen(rowB[x]))
                + std::abs(qBlue(rowA[x]) - qBlue(rowB[x]));
    }
    return sum / (3.0 * a.width() * a.height());
}

// `middle` stands part-way between `start` and `end`, clearly apart from both.
inline bool isPartWay(const QImage& start, const QImage& middle, const QImage& end)
{
    const double whole = frameDistance(start, end);
    return whole > 0 && frameDistance(start, middle) > 0.25 * whole && frameDistance(middle, end) > 0.25 * whole;
}

} // namespace pellor::test
