#include "text/EditorShortcutDispatcher.h"

#include <QApplication>
#include <QKeyEvent>

namespace pellor {

EditorShortcutDispatcher& EditorShortcutDispatcher::shared()
{
    static auto* dispatcher = new EditorShortcutDispatcher(qApp);
    return *dispatcher;
}

EditorShortcutDispatcher::EditorShortcutDispatcher(QObject* parent)
    : QObject(parent)
{
}

EditorShortcutDispatcher::~EditorShortcutDispatcher()
{
    if (m_installed && qApp)
        qApp->removeEventFilter(this);
}

void EditorShortcutDispatcher::add(QWidget* root, QWidget* textView, std::function<void(Action)> perform)
{
    remove(root);
    m_editors.prepend(Editor{root, textView, false, std::move(perform)});
    if (!m_installed && qApp) {
        qApp->installEventFilter(this);
        m_installed = true;
    }
}

void EditorShortcutDispatcher::remove(QWidget* root)
{
    m_editors.removeIf([root](const Editor& editor) { return !editor.root || editor.root == root; });
}

void EditorShortcutDispatcher::setCancelsFromAnywhere(QWidget* root, bool cancels)
{
    for (Editor& editor : m_editors) {
        if (editor.root == root)
            editor.cancelsFromAnywhere = cancels;
    }
}

void EditorShortcutDispatcher::noteFocused(QWidget* root)
{
    for (qsizetype i = 0; i < m_editors.size(); ++i) {
        if (m_editors.at(i).root == root) {
            m_editors.move(i, m_editors.size() - 1);
            return;
        }
    }
}

const EditorShortcutDispatcher::Editor* EditorShortcutDispatcher::find(QWidget* root) const
{
    for (const Editor& editor : m_editors) {
        if (editor.root == root)
            return &editor;
    }
    return nullptr;
}

void EditorShortcutDispatcher::prune()
{
    m_editors.removeIf([](const Editor& editor) { return !editor.root; });
}

EditorShortcutDispatcher::Action EditorShortcutDispatcher::actionFor(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool isReturn = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    if (isReturn && modifiers == Qt::NoModifier)
        return Action::InsertNewline;
    if (isReturn && modifiers == Qt::ShiftModifier)
        return Action::InsertLineBreak;
    if (isReturn && modifiers == Qt::ControlModifier)
        return Action::Submit;
    if (event.key() == Qt::Key_Escape && modifiers == Qt::NoModifier)
        return Action::Cancel;
    return Action::None;
}

QWidget* EditorShortcutDispatcher::targetFor(Action action, QWidget* focus) const
{
    if (action == Action::None || !focus)
        return nullptr;
    // The editor holding focus always wins; editors can nest (a card's editor
    // inside a panel's), so the innermost one is taken.
    const Editor* holder = nullptr;
    for (const Editor& editor : m_editors) {
        if (!editor.root || !editor.root->isVisible())
            continue;
        const bool inside = editor.root == focus || editor.root->isAncestorOf(focus);
        if (inside && (!holder || holder->root->isAncestorOf(editor.root)))
            holder = &editor;
    }
    if (action == Action::InsertNewline || action == Action::InsertLineBreak) {
        if (holder && holder->textView == focus)
            return holder->root;
        return nullptr;
    }
    if (holder)
        return holder->root;
    if (action != Action::Cancel)
        return nullptr;
    // Escape with focus elsewhere in the window: the last focused editor of
    // that window that shows a Cancel button.
    for (auto it = m_editors.crbegin(); it != m_editors.crend(); ++it) {
        if (it->root && it->cancelsFromAnywhere && it->root->isVisible() && it->root->window() == focus->window())
            return it->root;
    }
    return nullptr;
}

bool EditorShortcutDispatcher::dispatch(const QKeyEvent& event, QWidget* focus)
{
    prune();
    const Action action = actionFor(event);
    QWidget* target = targetFor(action, focus);
    if (!target)
        return false;
    const Editor* editor = find(target);
    if (!editor || !editor->perform)
        return false;
    // Copied: performing may close the editor and remove it from the list.
    const std::function<void(Action)> perform = editor->perform;
    perform(action);
    return true;
}

bool EditorShortcutDispatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (!widget || !focus)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Action action = actionFor(*key);
    if (action == Action::None)
        return false;
    prune();
    QWidget* target = targetFor(action, focus);
    if (!target)
        return false;
    if (target == focus || target->isAncestorOf(focus)) {
        if (widget != focus)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Claim the key so no window shortcut takes it; the key press follows.
            event->accept();
            return true;
        }
        return dispatch(*key, focus);
    }
    // Escape for an editor elsewhere in the window: the focused control may use
    // Escape itself (the search field closes its bar), so the editor takes it
    // only once the key press comes back unused, up at the window.
    if (event->type() != QEvent::KeyPress || widget != focus->window())
        return false;
    return dispatch(*key, focus);
}

} // namespace pellor
