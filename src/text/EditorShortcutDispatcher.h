#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;

namespace pellor {

// Routes the item editor's keys (Return, Shift+Return, Ctrl+Return, Escape) to
// exactly one editor, however many are on screen: the one holding keyboard
// focus, else for an Escape the focused control leaves unused the one in its
// window whose Cancel button answers Escape anywhere. Ctrl+S is not here: it
// reaches every editor.
class EditorShortcutDispatcher : public QObject {
    Q_OBJECT

public:
    enum class Action { None, InsertNewline, InsertLineBreak, Submit, Cancel };

    struct Editor {
        QPointer<QWidget> root;      // the whole editor
        QPointer<QWidget> textView;  // where Return and Shift+Return apply
        bool cancelsFromAnywhere = false;
        std::function<void(Action)> perform;
    };

    static EditorShortcutDispatcher& shared();
    explicit EditorShortcutDispatcher(QObject* parent = nullptr);
    ~EditorShortcutDispatcher() override;

    void add(QWidget* root, QWidget* textView, std::function<void(Action)> perform);
    void remove(QWidget* root);
    void setCancelsFromAnywhere(QWidget* root, bool cancels);
    // The editor that took focus last wins Escape among several that answer it anywhere.
    void noteFocused(QWidget* root);

    static Action actionFor(const QKeyEvent& event);
    // The editor `action` goes to, with `focus` holding keyboard focus; null for none.
    QWidget* targetFor(Action action, QWidget* focus) const;
    // Performs the key on its editor; false when no editor takes it.
    bool dispatch(const QKeyEvent& event, QWidget* focus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Editor* find(QWidget* root) const;
    void prune();

    QList<Editor> m_editors; // most recently focused last
    bool m_installed = false;
};

} // namespace pellor
