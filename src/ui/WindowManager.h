#pragma once

#include "ui/WindowID.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace pellor {

// Opens top-level windows by identifier and optional value through the
// factories registered for them: one window per identifier and value, raised
// when asked for again. Each window carries its identifier, which
// closeAuxiliaryWindows() reads.
class WindowManager : public QObject {
    Q_OBJECT

public:
    using Factory = std::function<QWidget*(const std::optional<QString>& value)>;

    explicit WindowManager(QObject* parent = nullptr);
    static WindowManager& shared();

    void registerWindow(const QString& identifier, Factory factory);
    void registerWindow(WindowID id, Factory factory) { registerWindow(windowIdText(id), std::move(factory)); }

    // The window for the identifier and value: the open one raised, or a new
    // one from the factory. Nothing when no factory is registered or it made none.
    QWidget* open(const QString& identifier, const std::optional<QString>& value = std::nullopt);
    QWidget* open(WindowID id, const std::optional<QString>& value = std::nullopt)
    {
        return open(windowIdText(id), value);
    }

    // The open window for the identifier and value, if any.
    QWidget* window(const QString& identifier, const std::optional<QString>& value = std::nullopt) const;

    // Stamps a window with its identifier (what a window configurator does).
    static void setWindowIdentifier(QWidget* window, const QString& identifier);
    static QString windowIdentifier(const QWidget* window);

    // Brings a window and with it the application to the front.
    static void bringToFront(QWidget* window);

    // Places a window that is not shown yet over the middle of `anchor`, or
    // of the screen when there is none, kept inside the screen's free area.
    static void centre(QWidget* window, const QWidget* anchor);
    // The window a new one opens over: the active window, else the first
    // visible plain window that is not an auxiliary one.
    static QWidget* anchorFor(const QWidget* window);

signals:
    void windowOpened(const QString& identifier, QWidget* window);

private:
    static QString key(const QString& identifier, const std::optional<QString>& value);

    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_windows;
};

// Closes every open window whose identifier is one of the auxiliary window
// identifiers, except those carrying `except`. Other windows are never touched.
void closeAuxiliaryWindows(const std::optional<QString>& except = std::nullopt);

} // namespace pellor
