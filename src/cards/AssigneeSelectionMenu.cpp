/*
 * Lays out the assignee picker: an optional header, then either a message when there is nothing to
 * choose or a scrolling list of rows. The constructor builds everything once from the config, with
 * the unassigned row ahead of the members. Clicks go back out through the config's callbacks,
 * which are looked up at the time of the click and may be empty. The selection is handed to each
 * row as it is built and is not changed here afterwards.
 */
#include "cards/AssigneeSelectionMenu.h"

#include "cards/AssigneeRow.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pellor {

int AssigneeSelectionMenu::listHeight(int rows)
{
    // Grows with the rows up to six, then the list scrolls: 3 rows give 6 + 138 = 144, and 6 or
    // more give 282.
    return 6 + 46 * std::min(rows, 6);
}

AssigneeSelectionMenu::AssigneeSelectionMenu(Config config, QWidget* header, bool hasHeader, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    setMinimumWidth(minimumWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    if (header && hasHeader) {
        m_header = header;
        header->setParent(this);
        layout->addWidget(header);
    } else {
        // The menu takes over the header in either case, so one that is not shown is deleted here;
        // the caller must not use it afterwards. Deleting null does nothing.
        delete header;
    }

    // The unassigned row counts too, so the empty message appears just when neither it nor a
    // member is offered.
    const int rowCount = int(m_config.users.size()) + (m_config.showsUnassignedOption ? 1 : 0);
    if (rowCount == 0) {
        auto* empty = new QLabel(this);
        empty->setTextFormat(Qt::PlainText);
        empty->setText(m_config.emptyMessage);
        QFont font = empty->font();
        font.setPixelSize(12);
        empty->setFont(font);
        empty->setAlignment(Qt::AlignCenter);
        QPalette colours = empty->palette();
        colours.setColor(QPalette::WindowText, Palette::secondaryLabel());
        empty->setPalette(colours);
        empty->setContentsMargins(0, 12, 0, 12);
        layout->addWidget(empty);
        return;
    }

    m_list = new QScrollArea(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFixedHeight(listHeight(rowCount));
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    // Starts without a parent; setWidget() below hands it to the scroll area, once its layout is
    // in place.
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(4);

    if (m_config.showsUnassignedOption) {
        auto* row = new AssigneeRow(m_config.isUnassignedSelected, content);
        connect(row, &QAbstractButton::clicked, this, [this] {
            if (m_config.onSelectUnassigned)
                m_config.onSelectUnassigned();
        });
        rows->addWidget(row);
        m_rows.append(row);
    }
    for (const BoardUser& user : m_config.users) {
        // Without a naming callback the member goes by email address.
        const QString label = m_config.displayName ? m_config.displayName(user) : user.email;
        const bool isMe = m_config.showsCurrentUserTag && m_config.currentUserId == user.userId;
        auto* row = new AssigneeRow(user, label, isMe ? QStringLiteral("You") : QString(),
                                    m_config.selectedUserId == user.userId, content);
        // The slot outlives this loop, so it captures a copy of the id rather than the loop's
        // reference.
        const QUuid id = user.userId;
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            if (m_config.onSelect)
                m_config.onSelect(id);
        });
        rows->addWidget(row);
        m_rows.append(row);
    }
    // Takes up spare height, so a short list keeps its rows together at the top.
    rows->addStretch(1);
    m_list->setWidget(content);
    layout->addWidget(m_list);
}

} // namespace pellor
