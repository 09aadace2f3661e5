#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>

namespace pellor {

// What a web page says about itself: its title and, for pages of the movie
// site, a summary, a release year and a rating.
struct LinkMetadata {
    enum class Source { Generic, Imdb };

    QUrl url; // the address that was asked for
    QString title;
    std::optional<QString> summary;
    std::optional<int> releaseYear;
    std::optional<double> ratingValue;
    std::optional<double> ratingScale;
    Source source = Source::Generic;

    // "8.5/10": value and scale (10 when absent), whole numbers without decimals.
    std::optional<QString> ratingText() const;

    friend bool operator==(const LinkMetadata&, const LinkMetadata&) = default;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::LinkMetadata)
