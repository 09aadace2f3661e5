#pragma once

#include <QColor>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace pellor {

// A round avatar: the picture at an address once it has loaded, and until
// then (or when it cannot be loaded) a fallback, either a symbol at some
// opacity or a tinted disc with a symbol on it.
class AccountAvatar : public QWidget {
    Q_OBJECT

public:
    struct Fallback {
        QString icon;
        double opacity = 1.0;
        bool onDisc = false; // drawn on a disc of the secondary label colour at 15 %
    };

    explicit AccountAvatar(int diameter, QWidget* parent = nullptr);

    // The picture to show; none shows the fallback only.
    void setPicture(const std::optional<QUrl>& url);
    std::optional<QUrl> picture() const { return m_url; }
    void setFallback(const Fallback& fallback);
    const Fallback& fallback() const { return m_fallback; }

    // Whether the loaded picture is what is drawn now.
    bool showsPicture() const;
    // The size of the symbol, as a share of the diameter, when it stands alone.
    void setSymbolScale(double scale);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter;
    double m_symbolScale = 1.0;
    std::optional<QUrl> m_url;
    Fallback m_fallback;
};

} // namespace pellor
