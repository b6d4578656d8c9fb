#pragma once

namespace sorvantik {

// The first or the second half-year of a school year.
class Semester
{
public:
    // Throws FormatException "Semester muss 1 oder 2 sein, war: " + value for anything else.
    explicit Semester(int value);

    constexpr int value() const noexcept { return m_value; }
    constexpr operator int() const noexcept { return m_value; }

    friend bool operator==(const Semester&, const Semester&) = default;

private:
    int m_value;
};

}  // namespace sorvantik
