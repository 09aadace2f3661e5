#pragma once

#include "text/TextAttributes.h"
#include "text/TextRange.h"

#include <QList>
#include <QString>

#include <functional>

namespace pellor {

// Text with attributes by UTF-16 offset: the headless stand-in for an
// attributed string. Runs always cover the whole text, in order, without gaps;
// neighbouring runs with equal attributes are merged.
class StyledText {
public:
    struct Run {
        qsizetype start = 0;
        qsizetype length = 0;
        TextAttributes attributes;

        qsizetype end() const { return start + length; }
        friend bool operator==(const Run&, const Run&) = default;
    };

    StyledText() = default;
    explicit StyledText(const QString& text, const TextAttributes& attributes = {});

    const QString& text() const { return m_text; }
    qsizetype length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }
    const QList<Run>& runs() const { return m_runs; }

    void append(const QString& text, const TextAttributes& attributes);
    void insert(qsizetype position, const QString& text, const TextAttributes& attributes);
    void replace(qsizetype position, qsizetype length, const QString& text, const TextAttributes& attributes);

    // The attributes at one offset (the last run's at the end of the text).
    TextAttributes attributesAt(qsizetype position) const;

    // Runs clipped to [position, position + length).
    QList<Run> runsIn(qsizetype position, qsizetype length) const;

    // Changes the attributes of [position, position + length) run by run.
    void modify(qsizetype position, qsizetype length, const std::function<void(TextAttributes&)>& change);

    struct Replacement;

    // Applies many replacements in one pass over the text, so a pass that
    // makes one edit per run stays linear. Replaced ranges must not overlap
    // (a later one is cut to start where an earlier one ended); edits at one
    // offset go in the order given.
    void applyReplacements(QList<Replacement> replacements);

    // Changes the attributes of each range in one pass. Ranges are in offset
    // order and do not overlap.
    void modifyEach(const QList<TextRange>& ranges, const std::function<void(TextAttributes&)>& change);

    friend bool operator==(const StyledText&, const StyledText&) = default;

private:
    qsizetype runIndexAt(qsizetype position) const;
    qsizetype firstRunFrom(qsizetype position) const;
    void splitAt(qsizetype position);
    // Joins equal neighbours among the runs [from, to] (indices, clamped).
    void mergeRuns(qsizetype from, qsizetype to);
    static void appendRun(QList<Run>& runs, const Run& run);

    QString m_text;
    QList<Run> m_runs;
};

// One change of a styled text, in the offsets of the text before any change
// of its batch is applied.
struct StyledText::Replacement {
    qsizetype position = 0;
    qsizetype length = 0; // 0: an insertion
    StyledText text;
};

} // namespace pellor

// Runs hold only Qt values and plain data, so lists of them grow by moving
// bytes, not by copying run after run.
Q_DECLARE_TYPEINFO(pellor::StyledText::Run, Q_RELOCATABLE_TYPE);
