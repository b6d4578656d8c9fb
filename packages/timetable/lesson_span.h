#pragma once

#include <QString>

#include <optional>

namespace sorvantik {

// A lesson's first period and its number of periods, both from 1.
class LessonSpan
{
public:
    static std::optional<LessonSpan> tryOf(int first, int count);
    // "Einzelstunde", "Doppelstunde", "3 Stunden"
    static QString labelFor(int count);

    int first() const noexcept { return m_first; }
    int count() const noexcept { return m_count; }
    int last() const noexcept { return m_first + m_count - 1; }
    // "LessonSpan(3.+2)"
    QString toString() const;

    friend bool operator==(const LessonSpan&, const LessonSpan&) = default;

private:
    LessonSpan(int first, int count)
        : m_first(first)
        , m_count(count)
    {
    }
    int m_first;
    int m_count;
};

size_t qHash(const LessonSpan& span, size_t seed = 0) noexcept;

}  // namespace sorvantik
