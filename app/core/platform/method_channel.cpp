/*
 * Carries method calls by channel name to registered handlers and turns their answers into a value
 * or an exception. invokeMethod looks the handler up anew for each call, awaits its MethodResult
 * and maps the kind: success returns the value, error becomes PlatformException, and a missing
 * handler or method becomes MissingPluginException with the matching reason. A channel holds only
 * a pointer to the registry, which must therefore outlive its calls.
 */
#include "app/core/platform/method_channel.h"

namespace sorvantik {

MethodResult MethodResult::success(QVariant value)
{
    MethodResult r;
    r.m_kind = Kind::success;
    r.m_value = std::move(value);
    return r;
}

MethodResult MethodResult::error(QString code, QString message, QVariant details)
{
    MethodResult r;
    r.m_kind = Kind::error;
    r.m_code = std::move(code);
    r.m_message = std::move(message);
    r.m_details = std::move(details);
    return r;
}

MethodResult MethodResult::notImplemented()
{
    // The default kind is already notImplemented, so an untouched result says just that.
    return MethodResult{};
}

PlatformException::PlatformException(QString code, const QString& message, QVariant details)
    : AppError(message)
    , m_code(std::move(code))
    , m_details(std::move(details))
{
}

MissingPluginException::MissingPluginException(Reason reason, const QString& message)
    : AppError(message)
    , m_reason(reason)
{
}

void MethodChannelRegistry::setHandler(const QString& channel, MethodHandler handler)
{
    // A second handler for the same channel replaces the first.
    m_handlers.insert(channel, std::move(handler));
}

void MethodChannelRegistry::removeHandler(const QString& channel)
{
    m_handlers.remove(channel);
}

std::optional<MethodHandler> MethodChannelRegistry::handler(const QString& channel) const
{
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

MethodChannel::MethodChannel(QString name, const MethodChannelRegistry& registry)
    : m_name(std::move(name))
    , m_registry(&registry)
{
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariantMap arguments) const
{
    // Copy what we need before the first suspension: the channel object may go away.
    const QString channel = m_name;
    // This is a copy kept in the coroutine's frame, so removing or replacing the handler during
    // the call does not destroy the function object still running.
    const auto handler = m_registry->handler(channel);
    if (!handler) {
        throw MissingPluginException(
            MissingPluginException::Reason::channelNotServed,
            QStringLiteral("Keine Implementierung für Methode %1 auf Kanal %2 gefunden").arg(method, channel));
    }
    auto call = (*handler)(method, arguments);
    const MethodResult result = co_await call;
    switch (result.kind()) {
    case MethodResult::Kind::success:
        co_return result.value();
    case MethodResult::Kind::error:
        throw PlatformException(result.code(), result.message(), result.details());
    case MethodResult::Kind::notImplemented:
        break;
    }
    throw MissingPluginException(
        MissingPluginException::Reason::methodNotImplemented,
        QStringLiteral("Methode %1 auf Kanal %2 ist nicht implementiert").arg(method, channel));
}

}  // namespace sorvantik
