#pragma once

#include "model/BoardEntitlements.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace pellor {

class Spinner;

// The usage card of a cloud board: how much of its item and member quotas is
// used. Shows the rows while figures are known (a refresh only runs the
// header's spinner), grey placeholder rows while the first figures load, and
// "Usage unavailable" otherwise.
class EntitlementsCard : public QWidget {
    Q_OBJECT

public:
    explicit EntitlementsCard(QWidget* parent = nullptr);

    void setState(const std::optional<BoardEntitlements>& entitlements, bool isLoading);

    enum class Body { rows, placeholders, unavailable };
    Body body() const { return m_body; }
    Spinner* spinner() const { return m_spinner; }
    // The texts shown in the body, top to bottom (for the rows: each row's title, bar-or-dash, usage text).
    QStringList bodyTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* usageRow(const QString& title, const BoardEntitlement& entitlement, const QString& unit, int usageWidth);
    QWidget* placeholderRow(const QString& title);

    Body m_body = Body::unavailable;
    Spinner* m_spinner;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_bodyWidget = nullptr;
    QStringList m_texts;
    std::optional<BoardEntitlements> m_shown;
    bool m_shownLoading = false;
};

} // namespace pellor
