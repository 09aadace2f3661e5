#pragma once

#include <QMetaType>
#include <QString>

#include <functional>
#include <optional>

namespace pellor {

// The kind of a toast; it only chooses the colours of the bubble.
enum class ToastType {
    Success,
    Error,
    Info,
};

// The one transient message of the main window. The action is carried for
// completeness; the show operations never set one.
struct Toast {
    ToastType type = ToastType::Info;
    QString message;
    std::optional<QString> actionTitle;
    std::function<void()> onAction;

    // A button is drawn only when both halves of the action are present.
    bool hasAction() const { return actionTitle.has_value() && bool(onAction); }
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::Toast)
