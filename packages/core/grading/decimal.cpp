/*
 * Does exact decimal arithmetic on reduced fractions, so 0.1 + 0.2 equals 0.3 and 1/3 is kept
 * without loss. Each Decimal holds a Boost rational built by hand in its own storage; the
 * constructors create it, the destructor ends it and DecimalAccess reaches it in between. Text and
 * doubles enter through tryParse and fromDouble. The arithmetic operators never round; rounding to
 * a number of decimals goes through roundedScaled, with halves away from zero.
 */
#include "packages/core/grading/decimal.h"

#include "packages/core/app_error.h"

#include <QHashFunctions>

#include <boost/multiprecision/cpp_int.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <string>

namespace sorvantik {

using Rational =
    boost::multiprecision::number<boost::multiprecision::cpp_rational_backend, boost::multiprecision::et_off>;

// The Rational is placed by hand into m_storage, so a Boost build with a larger or more strictly
// aligned type must stop here instead of overrunning the bytes. Both limits have to follow the
// declaration of m_storage.
static_assert(sizeof(Rational) <= 64 && alignof(Rational) <= 16, "Decimal's storage is too small for cpp_rational");

// Reaches the Rational living in m_storage, which is valid only between construction and
// destruction. launder is needed because a pointer to the raw bytes is not by itself a pointer to
// the object created there.
struct DecimalAccess
{
    static Rational& of(Decimal& value) { return *std::launder(reinterpret_cast<Rational*>(value.m_storage)); }
    static const Rational& of(const Decimal& value)
    {
        return *std::launder(reinterpret_cast<const Rational*>(value.m_storage));
    }
    static Decimal make(Rational rational)
    {
        Decimal result;
        of(result) = std::move(rational);
        return result;
    }
};

namespace {

using boost::multiprecision::cpp_int;

const Rational& r(const Decimal& value)
{
    return DecimalAccess::of(value);
}

Decimal make(Rational rational)
{
    return DecimalAccess::make(std::move(rational));
}

// Exponents beyond this are no grade, weight or stored double; refusing them keeps a
// hostile text from making us build a huge number.
constexpr int kMaxExponent = 400;

cpp_int powerOfTen(int exponent)
{
    return boost::multiprecision::pow(cpp_int(10), static_cast<unsigned>(exponent));
}

Rational scaled(const Rational& value, int exponent)
{
    // powerOfTen casts to unsigned, so a negative exponent has to divide by the positive power: 5
    // with -2 becomes 5/100, stored as 1/20.
    if (exponent >= 0) {
        return value * Rational(powerOfTen(exponent));
    }
    return value / Rational(powerOfTen(-exponent));
}

// |value| * 10^decimals rounded to an integer, halves away from zero, sign restored.
cpp_int roundedScaled(const Rational& value, int decimals)
{
    const Rational s = scaled(value, decimals);
    const cpp_int p = boost::multiprecision::numerator(s);
    const cpp_int q = boost::multiprecision::denominator(s);
    // This is the integer part of |p|/q + 1/2. For 2.345 and two decimals s is 469/2, and (938 +
    // 2) / 4 gives 235. Working on the magnitude takes -2.345 to -235 as well.
    const cpp_int magnitude = (2 * boost::multiprecision::abs(p) + q) / (2 * q);
    return p < 0 ? cpp_int(-magnitude) : magnitude;
}

void checkDecimals(int decimals)
{
    if (decimals < 0 || decimals > kMaxExponent) {
        throw ArgumentError(QStringLiteral("Ungültige Zahl von Nachkommastellen: %1").arg(decimals));
    }
}

// The number of decimals of the exact decimal text, or none when the value has none (1/3).
std::optional<int> exactDecimals(const Rational& value)
{
    cpp_int d = boost::multiprecision::denominator(value);
    int twos = 0;
    int fives = 0;
    // A reduced fraction has a finite decimal text only if its denominator consists of twos and
    // fives, and the larger count is the number of decimals: 3/40 has 40 = 2^3 * 5 and needs
    // three, 0.075.
    while (d % 2 == 0) {
        d /= 2;
        ++twos;
    }
    while (d % 5 == 0) {
        d /= 5;
        ++fives;
    }
    if (d != 1) {
        return std::nullopt;
    }
    return std::max(twos, fives);
}

QString trimmedFraction(QString text)
{
    if (!text.contains(u'.')) {
        return text;
    }
    while (text.endsWith(u'0')) {
        text.chop(1);
    }
    if (text.endsWith(u'.')) {
        text.chop(1);
    }
    return text;
}

std::optional<double> parseDouble(const std::string& text)
{
    double result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // Text left over counts as a failure, and so does a value outside the range of double, so the
    // caller needs a fallback.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return result;
}

}  // namespace

// Takes an optional sign, digits with at most one point and an optional exponent, and nothing
// around them: ".5" and "5." pass, "1e", "1,5" and " 1" do not. The digits are gathered without
// the point, whose position moves into the exponent: "-12.50e1" becomes -1250 * 10^(1 - 2) = -125.
std::optional<Decimal> Decimal::tryParse(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::string digits;
    int fractionDigits = 0;
    bool seenPoint = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits.push_back(char(c.unicode()));
            if (seenPoint) {
                ++fractionDigits;
            }
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    // The limit counts leading and trailing zeros too.
    if (digits.empty() || digits.size() > size_t(kMaxExponent)) {
        return std::nullopt;
    }
    int exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            ++i;
        }
        const qsizetype start = i;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            exponent = exponent * 10 + (text[i].unicode() - u'0');
            // Checked after each digit, so the int cannot overflow however long the exponent text
            // is.
            if (exponent > kMaxExponent) {
                return std::nullopt;
            }
        }
        if (i == start) {
            return std::nullopt;
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }
    if (i != n) {
        return std::nullopt;
    }
    // cpp_int reads a leading "0" as octal.
    const size_t significant = std::min(digits.find_first_not_of('0'), digits.size() - 1);
    // When all digits are zeros the last one is kept, so "000" is read as 0 and not as an empty
    // text.
    Rational mantissa{cpp_int(digits.substr(significant))};
    if (negative) {
        mantissa = -mantissa;
    }
    return make(scaled(mantissa, exponent - fractionDigits));
}

Decimal Decimal::parse(QStringView text)
{
    if (auto value = tryParse(text)) {
        return *value;
    }
    throw FormatException(QStringLiteral("Keine Dezimalzahl"), text.toString());
}

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value)) {
        throw ArgumentError(QStringLiteral("Keine endliche Zahl: %1").arg(value));
    }
    // Grades and weights have few decimals: m / 10^k that gives back the double is its shortest text
    // (far below 2^53 two such texts lie much further apart than the double's precision), without
    // the text and the parse.
    if (std::fabs(value) < 1e9) {
        long long scale = 1;
        for (int k = 0; k <= 3; ++k, scale *= 10) {
            // Below 1e9 and with a scale of at most 1000, m stays within 10^12, which fits long
            // long and is exact as a double. For 0.35 the tries 0 and 4/10 fail, then 35/100
            // matches and is stored as 7/20.
            const long long m = std::llround(value * double(scale));
            if (double(m) / double(scale) == value) {
                return k == 0 ? Decimal(m) : make(Rational(m, scale));
            }
        }
    }
    char buffer[64];
    // Without a format, to_chars writes the shortest text that reads back as the same double. It
    // may carry an exponent, such as 1e+22, which tryParse accepts.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return parse(QString::fromLatin1(buffer, result.ptr - buffer));
}

double Decimal::toDouble() const
{
    const cpp_int p = boost::multiprecision::numerator(r(*this));
    const cpp_int q = boost::multiprecision::denominator(r(*this));
    const cpp_int exactLimit = cpp_int(1) << 53;
    if (boost::multiprecision::abs(p) <= exactLimit && q <= exactLimit) {
        // Both parts are exact doubles, so IEEE division rounds the quotient correctly.
        return p.convert_to<double>() / q.convert_to<double>();
    }
    // Larger parts would be rounded before the division, so the value goes through decimal text
    // and is rounded by the parser. An endless fraction is cut to 40 decimals first.
    const auto decimals = exactDecimals(r(*this));
    const std::string text = (decimals && *decimals <= kMaxExponent ? toFixed(*decimals) : toFixed(40)).toStdString();
    return parseDouble(text).value_or(r(*this).convert_to<double>());
}

bool Decimal::isInteger() const
{
    return boost::multiprecision::denominator(r(*this)) == 1;
}

bool Decimal::isZero() const
{
    return r(*this).is_zero();
}

int Decimal::sign() const
{
    return r(*this).sign();
}

Decimal Decimal::abs() const
{
    return r(*this) < 0 ? -*this : *this;
}

Decimal Decimal::rounded(int decimals) const
{
    checkDecimals(decimals);
    // Scales up, rounds and scales back: 2.345 with two decimals goes over 234.5 and 235 to 2.35.
    return make(scaled(Rational(roundedScaled(r(*this), decimals)), -decimals));
}

long long Decimal::roundToInteger() const
{
    const cpp_int n = roundedScaled(r(*this), 0);
    // Compared as big integers before converting, so a value beyond long long ends at the nearest
    // limit. Halves go away from zero: 2.5 gives 3, -2.5 gives -3.
    if (n > std::numeric_limits<long long>::max()) {
        return std::numeric_limits<long long>::max();
    }
    if (n < std::numeric_limits<long long>::min()) {
        return std::numeric_limits<long long>::min();
    }
    return n.convert_to<long long>();
}

QString Decimal::toFixed(int decimals) const
{
    checkDecimals(decimals);
    const cpp_int n = roundedScaled(r(*this), decimals);
    QString digits = QString::fromStdString(cpp_int(boost::multiprecision::abs(n)).str());
    // Pads to decimals + 1 digits so that one stands before the point: 0.05 with two decimals
    // starts as "5", becomes "005" and then "0.05".
    if (digits.size() <= decimals) {
        digits = QString(decimals + 1 - digits.size(), u'0') + digits;
    }
    if (decimals > 0) {
        digits.insert(digits.size() - decimals, u'.');
    }
    // The sign comes from the rounded number, so -0.004 with two decimals gives "0.00" without a
    // minus.
    return n < 0 ? u'-' + digits : digits;
}

QString Decimal::toString() const
{
    // A finite value is written in full, 1/8 as "0.125"; 2/3 has no end and becomes
    // "0.6666666666666667".
    if (const auto decimals = exactDecimals(r(*this)); decimals && *decimals <= kMaxExponent) {
        return toFixed(*decimals);
    }
    return trimmedFraction(toFixed(16));
}

Decimal::Decimal()
{
    new (m_storage) Rational();
}

Decimal::Decimal(const Decimal& other)
{
    new (m_storage) Rational(r(other));
}

Decimal::Decimal(Decimal&& other) noexcept
{
    // The source still holds a constructed Rational afterwards, so its destructor can run as
    // usual.
    new (m_storage) Rational(std::move(DecimalAccess::of(other)));
}

Decimal& Decimal::operator=(const Decimal& other)
{
    DecimalAccess::of(*this) = r(other);
    return *this;
}

Decimal& Decimal::operator=(Decimal&& other) noexcept
{
    DecimalAccess::of(*this) = std::move(DecimalAccess::of(other));
    return *this;
}

Decimal::~Decimal()
{
    DecimalAccess::of(*this).~Rational();
}

void Decimal::assignSigned(long long value)
{
    // Assigns to an existing Rational, so the storage must have been constructed before this call.
    DecimalAccess::of(*this) = value;
}

void Decimal::assignUnsigned(unsigned long long value)
{
    DecimalAccess::of(*this) = value;
}

Decimal operator+(const Decimal& a, const Decimal& b)
{
    return make(r(a) + r(b));
}

Decimal operator-(const Decimal& a, const Decimal& b)
{
    return make(r(a) - r(b));
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    return make(r(a) * r(b));
}

Decimal Decimal::operator-() const
{
    return make(-r(*this));
}

bool operator==(const Decimal& a, const Decimal& b)
{
    return r(a) == r(b);
}

// Fractions have no NaN and equal values are interchangeable, so the ordering can be strong.
std::strong_ordering operator<=>(const Decimal& a, const Decimal& b)
{
    const Rational& x = r(a);
    const Rational& y = r(b);
    return x < y ? std::strong_ordering::less : x > y ? std::strong_ordering::greater : std::strong_ordering::equal;
}

Decimal operator/(const Decimal& a, const Decimal& b)
{
    // Checked here so that a zero divisor gives an ArgumentError and not Boost's own exception.
    if (b.isZero()) {
        throw ArgumentError(QStringLiteral("Division durch null"));
    }
    return make(r(a) / r(b));
}

Decimal& Decimal::operator+=(const Decimal& other)
{
    return *this = *this + other;
}

Decimal& Decimal::operator-=(const Decimal& other)
{
    return *this = *this - other;
}

Decimal& Decimal::operator*=(const Decimal& other)
{
    return *this = *this * other;
}

Decimal& Decimal::operator/=(const Decimal& other)
{
    // The quotient is complete before the assignment, so a zero divisor throws with the left side
    // unchanged.
    return *this = *this / other;
}

size_t qHash(const Decimal& value, size_t seed) noexcept
{
    // Equal values share one reduced fraction, so 1.5 and 1.50 hash alike, as operator== requires.
    return qHashMulti(seed, std::hash<Rational>{}(r(value)));
}

}  // namespace sorvantik
