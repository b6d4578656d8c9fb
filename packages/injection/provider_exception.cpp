/*
 * Turns the exception being handled into a ProviderException: wrapCurrent rethrows it to learn its
 * type, and the constructor puts the cause's text into the message while std::nested_exception
 * captures that same exception.
 */
#include "packages/injection/provider_exception.h"

#include <typeinfo>

namespace sorvantik {

namespace {

QString causeText()
{
    // A bare throw with no exception in flight would call std::terminate, so this case gets the
    // fallback text.
    if (!std::current_exception()) {
        return QStringLiteral("unbekannter Fehler");
    }
    try {
        throw;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unbekannter Fehler");
    }
}

}  // namespace

ProviderException::ProviderException(const QString& providerName, StackTrace causeStack)
    : AppError(providerName + QStringLiteral(" konnte nicht gebaut werden: ") + causeText())
    , m_providerName(providerName)
    , m_causeStack(std::move(causeStack))
{
}

std::exception_ptr ProviderException::wrapCurrent(const QString& providerName)
{
    try {
        throw;
    } catch (const ProviderException&) {
        return std::current_exception();
    } catch (const AppError& error) {
        return std::make_exception_ptr(ProviderException(providerName, error.stackTrace()));
    } catch (...) {
        return std::make_exception_ptr(ProviderException(providerName, StackTrace::current(1)));
    }
}

}  // namespace sorvantik
