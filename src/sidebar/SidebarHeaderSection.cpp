#include "sidebar/SidebarHeaderSection.h"

#include "sidebar/SidebarMainHeader.h"
#include "ui/PaddedDivider.h"
#include "ui/Palette.h"

#include <QVBoxLayout>

namespace pellor {

SidebarHeaderSection::SidebarHeaderSection(std::function<bool()> isLoggedIn, QWidget* parent)
    : QWidget(parent)
    , m_isLoggedIn(std::move(isLoggedIn))
{
    m_header = new SidebarMainHeader(
        [this] {
            SidebarMainHeader::MenuSection section;
            section.items.append({tr("New Board"), QStringLiteral("pencil"), [this] { emit newBoardRequested(); }, true});
            if (m_isLoggedIn && m_isLoggedIn())
                section.items.append(
                    {tr("Join Board"), QStringLiteral("person-add"), [this] { emit joinBoardRequested(); }, true});
            return QList<SidebarMainHeader::MenuSection>{section};
        },
        8, this);
    m_header->setFixedHeight(titleLineHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PaddedDivider(Palette::hairline(), 0, this));
    layout->addWidget(m_header);
    layout->addWidget(new PaddedDivider(Palette::hairline(), 0, this));
}

void SidebarHeaderSection::setTitle(const QString& title)
{
    m_header->setTitle(title);
}

void SidebarHeaderSection::setSidebarMode(SidebarMode mode)
{
    m_header->setSidebarMode(mode);
}

} // namespace pellor
