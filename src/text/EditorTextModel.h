#pragma once

#include "text/TextRange.h"

#include <QList>
#include <QString>

namespace pellor {

// The item editor's two texts: the caller's bound text (normalised, never with
// the guard, never with half a surrogate pair) and the display text its text view shows (with the guard in
// front of a leading emoji), plus the selection in display units.
class EditorTextModel {
public:
    const QString& boundText() const { return m_bound; }
    const QString& editorText() const { return m_display; }
    TextRange selection() const { return m_selection; }
    void setSelection(const TextRange& selection) { m_selection = selection; }

    // The caller's text changed (also once when the editor is shown). Returns
    // true when the bound text was rewritten by normalisation, which the caller
    // should write back.
    bool setBoundText(const QString& text);

    // The text view's text changed by an edit, with the selection after it.
    // Returns true when the bound text changed.
    bool setEditorText(const QString& display, const TextRange& selection);

    // The text view's undo or redo gave back `display`. It stays as it is: a
    // sequence the typing rules would replace (the "->" an undo gave back) is
    // kept as written until an edit touches it. Returns true when the bound
    // text changed.
    bool restoreEditorText(const QString& display, const TextRange& selection);

    // What an edit put in: the stretch of `after` that differs from `before`
    // once their common start and end are set aside.
    static TextRange insertedRange(const QString& before, const QString& after);

    // Stretches of the bound text the typing rules leave as written, in
    // order and apart.
    const QList<TextRange>& keptAsWritten() const { return m_kept; }

private:
    QString m_bound;
    QString m_display;
    TextRange m_selection{0, 0};
    QList<TextRange> m_kept;
};

} // namespace pellor
