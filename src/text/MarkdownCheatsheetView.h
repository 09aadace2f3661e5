#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace pellor {

// The markdown the item text understands, each entry shown rendered beside
// the characters to type.
class MarkdownCheatsheetView : public QWidget {
    Q_OBJECT

public:
    struct Entry {
        QString id;
        QString title;
        QString example;
        std::optional<QString> renderedMarkdown;
    };

    explicit MarkdownCheatsheetView(const QList<Entry>& entries = defaultEntries(), QWidget* parent = nullptr);

    static QList<Entry> defaultEntries();
    int dividerCount() const { return m_dividers; }

    static constexpr int panelWidth = 320;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_dividers = 0;
};

} // namespace pellor
