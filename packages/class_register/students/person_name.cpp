/*
 * Trims the text before testing it, so "  Ann " gives "Ann" and blanks alone give nullopt.
 */
#include "packages/class_register/students/person_name.h"

namespace sorvantik {

std::optional<PersonName> PersonName::tryParse(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return PersonName(std::move(trimmed));
}

}  // namespace sorvantik
