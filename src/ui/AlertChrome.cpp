#include "ui/AlertChrome.h"

#include "ui/Palette.h"
#include "ui/WindowOutline.h"

#include <QLabel>
#include <QMessageBox>

namespace pellor {

void AlertChrome::apply(QMessageBox& box)
{
    box.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    new WindowOutline(&box);
    box.setAutoFillBackground(true);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Window, Palette::windowBackground());
    box.setPalette(palette);
    // The headline and the details both carry outside text (an error, a path).
    box.setTextFormat(Qt::PlainText);
    if (auto* details = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        details->setTextFormat(Qt::PlainText);
}

} // namespace pellor
