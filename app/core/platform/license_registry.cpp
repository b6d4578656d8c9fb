/*
 * Keeps licence entries in one process-wide list; entries returns a copy, so callers cannot change
 * the list through it.
 */
#include "app/core/platform/license_registry.h"

namespace sorvantik {

namespace {

QList<LicenseEntry>& registered()
{
    static QList<LicenseEntry> entries;
    return entries;
}

}  // namespace

void LicenseRegistry::add(LicenseEntry entry)
{
    registered().append(std::move(entry));
}

QList<LicenseEntry> LicenseRegistry::entries()
{
    return registered();
}

}  // namespace sorvantik
