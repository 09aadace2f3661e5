#pragma once

#include <QWidget>

class QLabel;
class QListWidget;

namespace pellor {

class BoardViewModel;
class ContentViewModel;
class ModelContext;

// Stands in for the sidebar until it is built: the boards of the current
// mode by name, the selected one marked; clicking one selects it.
class BoardListPlaceholder : public QWidget {
    Q_OBJECT

public:
    BoardListPlaceholder(BoardViewModel& boards, ContentViewModel& content, ModelContext& context,
                         QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showBoards();
    void selectRow(int row);

    BoardViewModel& m_boards;
    ContentViewModel& m_content;
    ModelContext& m_context;
    QLabel* m_title;
    QListWidget* m_list;
    bool m_filling = false;
};

} // namespace pellor
