#pragma once

#include <QDialog>

namespace pellor {

class EditorView;
class FeedbackViewModel;

// The feedback sheet: a title over the item editor set up for a short
// message. A successful send closes it; a failed one keeps it open with the
// text; Cancel empties the text and closes it.
class FeedbackDialogView : public QDialog {
    Q_OBJECT

public:
    FeedbackDialogView(FeedbackViewModel& model, QWidget* parent = nullptr);

    EditorView* editor() const { return m_editor; }

    static constexpr int dialogWidth = 420;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void send();
    void cancel();

    FeedbackViewModel& m_model;
    EditorView* m_editor;
};

} // namespace pellor
