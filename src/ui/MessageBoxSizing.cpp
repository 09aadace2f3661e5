#include "ui/MessageBoxSizing.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace pellor {

namespace {
// Room for the frame's own buttons and margins beside the title.
constexpr int frameAllowance = 160;
} // namespace

int MessageBoxSizing::titleWidth(const QMessageBox& box)
{
    // Frames draw their titles bold, a little larger than the text.
    QFont font = box.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    return QFontMetrics(font).horizontalAdvance(box.windowTitle()) + frameAllowance;
}

void MessageBoxSizing::fitTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(titleWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace pellor
