#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;

namespace pellor {

// A searchable grid of emoji. Picking one (click, or Return on the first
// match) reports it; the owner inserts it where the user was typing.
class EmojiPalette : public QWidget {
    Q_OBJECT

public:
    explicit EmojiPalette(QWidget* parent = nullptr);

    void setQuery(const QString& query);
    QStringList shownEmoji() const;
    QLineEdit* searchField() const { return m_search; }
    void pick(int row);

signals:
    void emojiPicked(const QString& emoji);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(const QString& query);

    QLineEdit* m_search = nullptr;
    QListWidget* m_grid = nullptr;
};

} // namespace pellor
