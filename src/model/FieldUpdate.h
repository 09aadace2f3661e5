#pragma once

#include <optional>
#include <utility>

namespace pellor {

// One field of a partial update that can also be cleared: left unchanged
// (the key is not written), cleared (written as JSON null) or set to a value.
template <typename T>
class FieldUpdate {
public:
    FieldUpdate() = default; // unchanged

    static FieldUpdate unchanged() { return FieldUpdate(); }
    static FieldUpdate cleared()
    {
        FieldUpdate update;
        update.m_changed = true;
        return update;
    }
    static FieldUpdate set(T value)
    {
        FieldUpdate update;
        update.m_changed = true;
        update.m_value = std::move(value);
        return update;
    }

    bool isUnchanged() const { return !m_changed; }
    bool isCleared() const { return m_changed && !m_value; }
    bool hasValue() const { return m_value.has_value(); }
    const T& value() const { return *m_value; }

    friend bool operator==(const FieldUpdate&, const FieldUpdate&) = default;

private:
    bool m_changed = false;
    std::optional<T> m_value;
};

} // namespace pellor
