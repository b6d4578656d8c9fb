#pragma once

#include "app/core/observability/error_event.h"
#include "app/core/result/error_wrappers.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

namespace sorvantik {

// Finds the cause of one wrapper exception type (the object is of that exact type).
using CauseExtractor = std::function<std::optional<ErrorCause>(const std::exception& wrapper)>;
// Adjusts an event before the hook before sending sees it.
using EventProcessor = std::function<void(ErrorEvent& event, const EventHint& hint)>;
// Replaces an event or drops it (nothing) just before it is sent.
using BeforeSend = std::function<std::optional<ErrorEvent>(const ErrorEvent& event, const EventHint& hint)>;

// The settings the error-reporting client is started with; fixed for the process.
struct ClientOptions
{
    // https://<public key>@<host>/<project>; empty or unusable: nothing is sent.
    QString endpoint;
    QString environment;
    QString release;
    // Tracing is on, but no trace is ever sampled at 0.0 (the client records no traces).
    double tracesSampleRate = 0.0;
    BeforeSend beforeSend;
    std::vector<std::pair<std::type_index, CauseExtractor>> causeExtractors;
    std::vector<EventProcessor> eventProcessors;
    // Frames whose function begins with one of these names do not count as the app's own.
    QStringList inAppExcludes;
    // Where a report made while the process is going down waits for the next start.
    QString pendingDirectory;
};

// What one capture adds to its event only.
struct EventScope
{
    QString level = QStringLiteral("error");
    std::map<QString, QString> tags;
    std::optional<std::pair<QString, nlohmann::ordered_json>> context;
    // False for an error that nothing caught.
    bool handled = true;
};

}  // namespace sorvantik
