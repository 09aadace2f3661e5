#pragma once

#include <QWidget>

namespace pellor {

// What the account window shows while it has no profile: the shapes of its
// sections as neutral blocks, under the real row titles.
class ProfileLoadingColumn : public QWidget {
    Q_OBJECT

public:
    explicit ProfileLoadingColumn(QWidget* parent = nullptr);
};

} // namespace pellor
