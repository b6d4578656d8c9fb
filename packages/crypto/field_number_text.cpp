#include "packages/crypto/field_number_text.h"

#include "packages/core/app_error.h"

#include <array>
#include <charconv>
#include <locale.h>
#include <stdlib.h>
#include <cmath>
#include <limits>
#include <string>

namespace sorvantik {

namespace {

// Shortest round-trip digits and the exponent n with value = 0.digits × 10^n.
struct Shortest
{
    std::string digits;
    int n = 0;
};

Shortest shortest(double magnitude)
{
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::scientific);
    const std::string text(buffer.data(), result.ptr);
    const auto e = text.find('e');
    Shortest s;
    for (char c : text.substr(0, e)) {
        if (c != '.') {
            s.digits += c;
        }
    }
    s.n = std::stoi(text.substr(e + 1)) + 1;
    return s;
}

// The ECMAScript number-to-text rules, with ".0" added to integral results.
std::string format(const Shortest& s)
{
    const int k = static_cast<int>(s.digits.size());
    const int n = s.n;
    if (k <= n && n <= 21) {
        return s.digits + std::string(static_cast<size_t>(n - k), '0') + ".0";
    }
    if (0 < n && n <= 21) {
        return s.digits.substr(0, static_cast<size_t>(n)) + '.' + s.digits.substr(static_cast<size_t>(n));
    }
    if (-6 < n && n <= 0) {
        return "0." + std::string(static_cast<size_t>(-n), '0') + s.digits;
    }
    const int exponent = n - 1;
    const std::string sign = exponent < 0 ? "-" : "+";
    const std::string mantissa = k == 1 ? s.digits : s.digits.substr(0, 1) + '.' + s.digits.substr(1);
    return mantissa + 'e' + sign + std::to_string(std::abs(exponent));
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// [+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)? with ASCII digits only, read by hand: every decrypted number
// passes here.
bool isPlainNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < n && isDigit(text[i])) {
            ++i;
        }
        return i - start;
    };
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    const qsizetype whole = digits();
    qsizetype fraction = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        fraction = digits();
    }
    if (whole == 0 && fraction == 0) {
        return false;
    }
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return i == n;
}

}  // namespace

QString fieldNumberText(double value)
{
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    const QString sign = std::signbit(value) ? QStringLiteral("-") : QString();
    if (value == 0) {
        return sign + QStringLiteral("0.0");
    }
    return sign + QString::fromStdString(format(shortest(std::fabs(value))));
}

double parseFieldNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("NaN")) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (trimmed == QLatin1String("Infinity") || trimmed == QLatin1String("+Infinity")) {
        return std::numeric_limits<double>::infinity();
    }
    if (trimmed == QLatin1String("-Infinity")) {
        return -std::numeric_limits<double>::infinity();
    }
    if (!isPlainNumber(trimmed)) {
        throw FormatException(QStringLiteral("Keine Zahl"));
    }
    const std::string plain = (trimmed.startsWith(QLatin1Char('+')) ? trimmed.mid(1) : trimmed).toStdString();
    double value = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the double range the text still names a number: it reads as infinity or zero.
        // strtod_l with the C locale, since the process locale may use a decimal comma.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
        return strtod_l(plain.c_str(), nullptr, cLocale);
    }
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) {
        throw FormatException(QStringLiteral("Keine Zahl"));
    }
    return value;
}

}  // namespace sorvantik
