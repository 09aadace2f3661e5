/*
 * Builds a still placeholder of grey blocks in the outline of the profile's content: two captioned
 * rows, a usage card and a plans card. `bar` and `block` create the shapes, and the constructor
 * stacks them once. No data is read and nothing changes afterwards.
 */
#include "account/ProfileLoadingColumn.h"

#include "account/SectionCard.h"
#include "ui/Palette.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace pellor {

namespace {

// A neutral rounded block standing in for text or a control.
class Block : public QWidget {
public:
    // A fixed `width` makes a bar; 0 stretches the block across.
    Block(int width, int height, qreal radius, double opacity, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_radius(radius)
        , m_opacity(opacity)
    {
        // The height is fixed in both cases; the width alone may stretch.
        setFixedHeight(height);
        if (width > 0)
            setFixedWidth(width);
        else
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(shape, Palette::withAlpha(Palette::secondaryLabel(), m_opacity));
    }

private:
    qreal m_radius;
    double m_opacity;
};

Block* bar(int width)
{
    // Created without a parent; the block gets one when it is placed in a widget's layout.
    return new Block(width, 12, 4, 0.2);
}

Block* block(int height, double opacity = 0.15)
{
    // Width 0 selects the stretching form, so the block fills whatever its layout offers.
    return new Block(0, height, 6, opacity);
}

} // namespace

ProfileLoadingColumn::ProfileLoadingColumn(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The captions of these two rows are real, translated text; bars stand in for the values
    // alone.
    layout->addWidget(SectionCard::row(tr("Handle"), bar(120)));
    layout->addWidget(SectionCard::row(tr("Appearance"), bar(200)));

    auto* usage = new SectionCard(SectionCard::Shape::Section);
    usage->contentLayout()->setSpacing(12);
    usage->contentLayout()->addWidget(bar(120));
    usage->contentLayout()->addWidget(block(32));
    usage->contentLayout()->addWidget(block(58));
    layout->addWidget(usage);

    auto* plans = new SectionCard(SectionCard::Shape::Section);
    plans->contentLayout()->setSpacing(12);
    plans->contentLayout()->addWidget(bar(80));
    auto* columns = new QHBoxLayout;
    columns->setSpacing(10);
    // Three equal columns that fade from left to right.
    for (const double opacity : {0.15, 0.10, 0.05})
        columns->addWidget(block(28, opacity));
    plans->contentLayout()->addLayout(columns);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    // Four blocks, as many as `PlanCatalog::planFeatures` has rows, so the placeholder resembles
    // the table in outline.
    for (int row = 0; row < 4; ++row)
        rows->addWidget(block(32));
    plans->contentLayout()->addLayout(rows);
    layout->addWidget(plans);
}

} // namespace pellor
