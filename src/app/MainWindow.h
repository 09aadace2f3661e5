#pragma once

#include <QWidget>

class QMenuBar;

namespace pellor {

class AppCommands;
class ContentView;
class ContentViewModel;

// The main window: our own title band, holding the caption buttons and the
// menu, over the content. The band drags the window. Every address handed
// to the app comes here and goes on to the sign-in.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    MainWindow(ContentViewModel& model, ContentView* content, const AppCommands& commands, QWidget* parent = nullptr);

    ContentView* content() const { return m_content; }
    QMenuBar* menuBar() const { return m_menuBar; }

    // An address the desktop handed to the app.
    void openUrl(const QString& url);

    static constexpr QSize defaultSize{880, 680};

protected:
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    ContentViewModel& m_model;
    ContentView* m_content;
    QMenuBar* m_menuBar;
};

} // namespace pellor
