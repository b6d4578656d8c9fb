#include "app/core/observability/reporting_setup.h"

#include "app/core/observability/pii_scrubber.h"
#include "packages/observability/named_report.h"
#include "sorvantik/build_info.h"
#include "sorvantik/error_reporting_config.h"

#include <QStandardPaths>

namespace sorvantik {

namespace {

// Finds the cause of one wrapper type through its entry of errorWrappers.
class HuellenExtraktor
{
public:
    explicit HuellenExtraktor(ErrorUnwrapper unwrap)
        : m_unwrap(std::move(unwrap))
    {
    }
    std::optional<ErrorCause> operator()(const std::exception& wrapper) const { return m_unwrap(wrapper); }

private:
    ErrorUnwrapper m_unwrap;
};

// Gives each exception entry whose object carries a report name that name as its type, so a
// condition arrives as "SyncCondition.unknownTable" and nothing else.
void namedReportTypes(ErrorEvent& event, const EventHint& hint)
{
    if (!event.contains("exception") || !event["exception"].contains("values")) {
        return;
    }
    auto& values = event["exception"]["values"];
    for (std::size_t i = 0; i < values.size() && i < hint.exceptions.size(); ++i) {
        try {
            std::rethrow_exception(hint.exceptions[i]);
        } catch (const NamedReport& report) {
            values[i]["type"] = report.reportName().toStdString();
        } catch (...) {
        }
    }
}

}  // namespace

QString reportingRelease()
{
    return QStringLiteral("sorvantik@") + QString::fromUtf8(buildinfo::kBuildId);
}

ClientOptions errorReportingOptions(const QString& environment)
{
    ClientOptions options;
    options.endpoint = QString::fromUtf8(reportingconfig::kEndpoint);
    options.environment = environment;
    options.release = reportingRelease();
    options.tracesSampleRate = 0.0;
    options.beforeSend = [](const ErrorEvent& event, const EventHint& hint) { return scrubEvent(event, hint); };
    for (const auto& [type, unwrap] : errorWrappers()) {
        options.causeExtractors.emplace_back(type, HuellenExtraktor(unwrap));
    }
    options.eventProcessors.push_back(namedReportTypes);
    // The logger's own frames (the observability package) are never the app's. A function
    // template's name begins with its return type.
    options.inAppExcludes = {QStringLiteral("sorvantik::BasicAppLogger"), QStringLiteral("sorvantik::AppObservability"),
                             QStringLiteral("sorvantik::ConsoleErrorReporter"),
                             QStringLiteral("void sorvantik::fireInSession<"),
                             QStringLiteral("sorvantik::detail::fireInSession")};
    options.pendingDirectory =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/error_reports");
    return options;
}

}  // namespace sorvantik
