#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <concepts>
#include <cstddef>
#include <optional>
#include <type_traits>

namespace sorvantik {

// An exact rational number for grades, weights and averages. Sums, products and quotients
// never round; rounding happens only where asked, and then halves go away from zero
// (printf and to_chars would round 2.25 to "2.2").
class Decimal
{
public:
    Decimal();
    template<std::integral T>
    requires(!std::same_as<T, bool>) Decimal(T value)
        : Decimal()
    {
        if constexpr (std::is_signed_v<T>) {
            assignSigned(value);
        } else {
            assignUnsigned(value);
        }
    }
    // A double would silently turn into an int here; go through fromDouble instead.
    Decimal(double) = delete;
    Decimal(const Decimal& other);
    Decimal(Decimal&& other) noexcept;
    Decimal& operator=(const Decimal& other);
    Decimal& operator=(Decimal&& other) noexcept;
    ~Decimal();

    // Plain decimal text: optional sign, digits with an optional ".", optional exponent
    // ("2", "-0.75", "1.5e-3"). No blanks, no comma, no "NaN" or "Infinity".
    static std::optional<Decimal> tryParse(QStringView text);
    // As tryParse; otherwise throws FormatException "Keine Dezimalzahl" with the text as source.
    static Decimal parse(QStringView text);
    // The exact value of the double's shortest round-trip text (0.1 gives exactly 1/10).
    // NaN and the infinities throw ArgumentError.
    static Decimal fromDouble(double value);

    double toDouble() const;
    bool isInteger() const;
    bool isZero() const;
    int sign() const;
    Decimal abs() const;

    // Rounded to that many decimals, halves away from zero (2.25 -> 2.3, -2.25 -> -2.3).
    Decimal rounded(int decimals = 0) const;
    // rounded(0) as an integer; saturates outside the range of long long.
    long long roundToInteger() const;
    // Exactly `decimals` decimals with "." (rounded as above); a rounded zero has no sign.
    QString toFixed(int decimals) const;
    // The exact decimal text when the value has one (4.25, 6, -0.7); otherwise 16 decimals,
    // trailing zeros removed.
    QString toString() const;

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Throws ArgumentError for a zero divisor.
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    Decimal operator-() const;
    Decimal& operator+=(const Decimal& other);
    Decimal& operator-=(const Decimal& other);
    Decimal& operator*=(const Decimal& other);
    Decimal& operator/=(const Decimal& other);

    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

private:
    friend struct DecimalAccess;

    void assignSigned(long long value);
    void assignUnsigned(unsigned long long value);

    // Holds a Boost.Multiprecision cpp_rational, kept out of this header: it costs every file
    // that includes it about a second to compile.
    alignas(16) unsigned char m_storage[64];
};

size_t qHash(const Decimal& value, size_t seed = 0) noexcept;

}  // namespace sorvantik

template<>
struct std::hash<sorvantik::Decimal>
{
    size_t operator()(const sorvantik::Decimal& value) const noexcept { return sorvantik::qHash(value); }
};
