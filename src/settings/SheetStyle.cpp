/*
 * Sets up the common look of sheets and their text fields.
 */
#include "settings/SheetStyle.h"

#include "ui/Palette.h"
#include "ui/WindowOutline.h"

#include <QDialog>
#include <QLineEdit>

namespace pellor {

void SheetStyle::styleField(QLineEdit* field)
{
    // The style sheet below draws the border, so the built-in frame is turned off.
    field->setFrame(false);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 10px; padding: 7px 9px; color: %3; }")
            .arg(Palette::hoverFill().name(QColor::HexArgb), Palette::strongHairline().name(QColor::HexArgb),
                 Palette::primaryText().name()));
}

void SheetStyle::prepareSheet(QDialog* sheet, int width)
{
    // A sheet hangs from its window: no title bar of its own, just an edge.
    sheet->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    new WindowOutline(sheet);
    // Blocks the parent window but not the application's other windows.
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFixedWidth(width);
    // The fill takes the palette's Window colour, which is set just below.
    sheet->setAutoFillBackground(true);
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, Palette::windowBackground());
    sheet->setPalette(palette);
}

} // namespace pellor
