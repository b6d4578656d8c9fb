/*
 * Converts the reasons why a row cannot be stored to their stored text and back, and to a name for
 * display. All directions go through one table, so they cannot drift apart.
 */
#include "packages/sync/pull/unrepresentable.h"

#include "packages/core/app_error.h"

namespace sorvantik {

namespace {

// Each row holds the value, its stored text and its name. The last two differ for notNull and
// foreignKey, so they are not interchangeable.
constexpr std::array<WireEntry<Unrepresentable>, 8> kUnrepresentableTable{{
    {Unrepresentable::unreadable, u"unreadable", u"unreadable"},
    {Unrepresentable::malformed, u"malformed", u"malformed"},
    {Unrepresentable::conversion, u"conversion", u"conversion"},
    {Unrepresentable::check, u"check", u"check"},
    {Unrepresentable::unique, u"unique", u"unique"},
    {Unrepresentable::notNull, u"not_null", u"notNull"},
    {Unrepresentable::foreignKey, u"foreign_key", u"foreignKey"},
    {Unrepresentable::constraint, u"constraint", u"constraint"},
}};

}  // namespace

QString toWire(Unrepresentable kind)
{
    return QString::fromUtf16(enumEntry(kUnrepresentableTable, kind).wire);
}

template<>
std::optional<Unrepresentable> tryFromWire<Unrepresentable>(const QString& text)
{
    return enumFromWire(kUnrepresentableTable, text);
}

template<>
Unrepresentable fromWire<Unrepresentable>(const QString& text)
{
    if (auto kind = tryFromWire<Unrepresentable>(text)) {
        return *kind;
    }
    // Unknown text ends here with the text attached; tryFromWire returns none instead.
    throw FormatException(QStringLiteral("Unbekannte Art"), text);
}

QString toString(Unrepresentable kind)
{
    return enumText(kUnrepresentableTable, u"Unrepresentable", kind);
}

}  // namespace sorvantik
