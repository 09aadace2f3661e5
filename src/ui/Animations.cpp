#include "ui/Animations.h"

#include <QObject>
#include <QPropertyAnimation>

namespace pellor {

namespace {
bool animationsEnabled = true;
}

bool Animations::enabled()
{
    return animationsEnabled;
}

void Animations::setEnabled(bool enabled)
{
    animationsEnabled = enabled;
}

QPropertyAnimation* Animations::animate(QObject* target, const QByteArray& property, const QVariant& to,
                                        int durationMs, QEasingCurve curve, std::function<void()> finished)
{
    if (!target)
        return nullptr;

    // A newer change of the same property wins over one still on its way.
    const auto running = target->findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    for (QPropertyAnimation* animation : running) {
        if (animation->propertyName() == property) {
            animation->disconnect();
            animation->stop();
            animation->deleteLater();
        }
    }

    if (!animationsEnabled || durationMs <= 0) {
        target->setProperty(property.constData(), to);
        if (finished)
            finished();
        return nullptr;
    }

    auto* animation = new QPropertyAnimation(target, property, target);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    animation->setEndValue(to);
    QObject::connect(animation, &QPropertyAnimation::finished, target, [animation, finished = std::move(finished)] {
        animation->deleteLater();
        if (finished)
            finished();
    });
    animation->start();
    return animation;
}

} // namespace pellor
