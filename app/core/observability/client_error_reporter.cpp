/*
 * Passes reports on to the error-reporting client, one capture per report: the area and the
 * diagnostic move into the event scope, the values as plain JSON, and the coroutine completes when
 * the capture does. A report that arrives after the client's destruction is dropped.
 */
#include "app/core/observability/client_error_reporter.h"

#include <QVariant>

namespace sorvantik {

namespace {

// Booleans and numbers keep their JSON type. Anything else goes through QVariant::toString, so a
// type without a string form, such as a map, becomes an empty string.
nlohmann::ordered_json plainValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return value.toString().toStdString();
    }
}

}  // namespace

QCoro::Task<void> ClientErrorReporter::reportError(std::exception_ptr error, StackTrace stackTrace, LogArea area,
                                                   std::optional<Diagnostic> diagnostic)
{
    if (!m_client) {
        co_return;
    }
    EventScope scope;
    scope.level = QStringLiteral("error");
    scope.tags[QStringLiteral("area")] = logAreaName(area);
    if (diagnostic) {
        nlohmann::ordered_json values = nlohmann::ordered_json::object();
        for (auto value = diagnostic->values.cbegin(); value != diagnostic->values.cend(); ++value) {
            values[value.key().toStdString()] = plainValue(value.value());
        }
        scope.context = std::make_pair(diagnostic->name, std::move(values));
    }
    auto capture = m_client->captureException(std::move(error), std::move(stackTrace), std::move(scope));
    co_await std::move(capture);
}

}  // namespace sorvantik
