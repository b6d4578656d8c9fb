/*
 * Builds the JSON event for one error. build follows the causes inwards with causeOf, then writes
 * the collected links in reverse as exception entries and fills the hint in the same order.
 * exceptionEntry rethrows a link to learn its type and message, and stacktrace splits its text
 * frames into function and module. The builder holds a reference to the client options, not a
 * copy, so they must outlive it.
 */
#include "app/core/observability/event_builder.h"

#include "packages/core/app_error.h"
#include "sorvantik/build_info.h"

#include <QDateTime>
#include <QLocale>
#include <QSysInfo>
#include <QTimeZone>
#include <QUuid>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace sorvantik {

namespace {

using Json = nlohmann::ordered_json;

// More causes than this are a loop the seen-check could not catch (fresh copies each step).
constexpr int kMaxChain = 16;

// The demangler allocates with malloc, hence free as the deleter. For example, "St13runtime_error"
// becomes "std::runtime_error"; a name it cannot read is returned unchanged.
std::string demangled(const char* name)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}

// The type name and the message of any thrown object.
std::pair<std::string, std::string> describeThrown(const std::exception_ptr& error)
{
    // An exception_ptr gives no access to its object except by rethrowing it. The pointer must not
    // be null, as rethrowing null is undefined. A thrown int, for instance, ends as "unknown" with
    // an empty message.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return {demangled(typeid(exception).name()), exception.what()};
    } catch (const QString& text) {
        return {"QString", text.toStdString()};
    } catch (const std::string& text) {
        return {"std::string", text};
    } catch (const char* text) {
        return {"const char*", text};
    } catch (...) {
    }
    return {"unknown", std::string()};
}

Json defaultContexts()
{
    // The doubled inner braces are needed: a list of pairs becomes a JSON object, while a single
    // pair such as {"standard", 1} on its own would become an array of two elements.
    return Json{
        {"os",
         {{"name", "Linux"},
          {"version", QSysInfo::productVersion().toStdString()},
          {"kernel_version", QSysInfo::kernelVersion().toStdString()}}},
        {"device",
         {{"arch", QSysInfo::currentCpuArchitecture().toStdString()},
          {"name", QSysInfo::machineHostName().toStdString()}}},
        {"app", {{"app_name", "Sorvantik"}, {"app_version", buildinfo::kVersion}, {"app_build", buildinfo::kBuildId}}},
        {"runtime", {{"name", "C++"}, {"version", __VERSION__}}},
        {"culture",
         {{"locale", QLocale().name().toStdString()}, {"timezone", QTimeZone::systemTimeZoneId().toStdString()}}},
        {"qt", {{"version", qVersion()}, {"build_abi", QSysInfo::buildAbi().toStdString()}}},
        {"cpp", {{"standard", __cplusplus}}},
    };
}

}  // namespace

std::optional<ErrorCause> EventBuilder::causeOf(const std::exception_ptr& error) const
{
    if (!error) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        // typeid on the reference gives the type that was thrown, not std::exception, so a class
        // derived from a registered wrapper does not match.
        const std::type_index type(typeid(exception));
        for (const auto& [wrapperType, extract] : m_options.causeExtractors) {
            if (wrapperType == type) {
                // The first match decides, even if it finds no cause: a nested exception is then
                // not tried. Extractors must not throw, because the catch (...) below belongs to
                // the same try and does not cover this handler; the exception would end the whole
                // build.
                return extract(exception);
            }
        }
        // std::throw_with_nested derives the thrown type from std::nested_exception, which this
        // cast finds. nested_ptr is null if no exception was being handled at that time.
        if (const auto* nested = dynamic_cast<const std::nested_exception*>(&exception)) {
            if (auto inner = nested->nested_ptr()) {
                return ErrorCause{inner, carriedStackTrace(inner)};
            }
        }
    } catch (...) {
    }
    return std::nullopt;
}

ErrorEvent EventBuilder::build(std::exception_ptr error, std::optional<StackTrace> stack, const EventScope& scope,
                               EventHint& hint) const
{
    struct Link
    {
        std::exception_ptr error;
        std::optional<StackTrace> stack;
    };
    std::vector<Link> chain{{error, stack ? stack : carriedStackTrace(error)}};
    // At most 16 causes are added to the reported error, so an event has at most 17 exception
    // entries.
    for (int i = 0; i < kMaxChain; ++i) {
        const auto cause = causeOf(chain.back().error);
        const bool seen = cause && std::any_of(chain.begin(), chain.end(), [&](const Link& link) {
                              // Compares the identity of the exception objects, not their content:
                              // a cause that leads back to an earlier link ends the walk.
                              return link.error == cause->error;
                          });
        if (!cause || !cause->error || seen) {
            break;
        }
        chain.push_back({cause->error, cause->stack ? cause->stack : carriedStackTrace(cause->error)});
    }

    Json values = Json::array();
    hint.exceptions.clear();
    // If A was caused by B and B by C, the entries are C, B, A. A is the first link and so the
    // last one visited here; it gets "generic" or "uncaught", the others "chained".
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        const bool reported = link == std::prev(chain.rend());
        values.push_back(exceptionEntry(link->error, link->stack,
                                        reported
                                            ? (scope.handled ? QStringLiteral("generic") : QStringLiteral("uncaught"))
                                            : QStringLiteral("chained"),
                                        scope.handled));
        hint.exceptions.push_back(link->error);
    }

    // Id128 writes the UUID as 32 hex digits without braces or dashes, which also lets it serve as
    // a file name.
    Json event{
        {"event_id", QUuid::createUuid().toString(QUuid::Id128).toStdString()},
        {"timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
        {"platform", "native"},
        {"level", scope.level.toStdString()},
        {"release", m_options.release.toStdString()},
        {"environment", m_options.environment.toStdString()},
        {"sdk", {{"name", "sorvantik.reporting"}, {"version", buildinfo::kVersion}}},
        {"exception", {{"values", std::move(values)}}},
    };
    Json tags = Json::object();
    for (const auto& [name, value] : scope.tags) {
        tags[name.toStdString()] = value.toStdString();
    }
    event["tags"] = std::move(tags);
    Json contexts = defaultContexts();
    if (scope.context) {
        // A scope context named like a default one, such as "os", replaces it whole.
        contexts[scope.context->first.toStdString()] = scope.context->second;
    }
    event["contexts"] = std::move(contexts);
    return event;
}

nlohmann::ordered_json EventBuilder::exceptionEntry(const std::exception_ptr& error,
                                                    const std::optional<StackTrace>& stack, const QString& mechanism,
                                                    bool handled) const
{
    const auto [type, message] = describeThrown(error);
    Json entry{
        {"type", type}, {"value", message}, {"mechanism", {{"type", mechanism.toStdString()}, {"handled", handled}}}};
    if (stack && !stack->isEmpty()) {
        entry["stacktrace"] = stacktrace(*stack);
    }
    return entry;
}

nlohmann::ordered_json EventBuilder::stacktrace(const StackTrace& stack) const
{
    Json frames = Json::array();
    const QStringList lines = stack.frames();
    // The service lists the outermost call first.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        QString function = *line;
        QString module;
        // Splits "function (module)" at the last " (", as a function name may hold parentheses
        // itself. In "ns::run() (libsorvantik.so)" open is 9 and the size 27, so the module is the
        // 15 characters from position 11. A line of another form stays whole as the function.
        const qsizetype open = line->lastIndexOf(QStringLiteral(" ("));
        if (open > 0 && line->endsWith(u')')) {
            function = line->left(open);
            module = line->mid(open + 2, line->size() - open - 3);
        }
        const bool excluded = std::any_of(m_options.inAppExcludes.begin(), m_options.inAppExcludes.end(),
                                          [&](const QString& prefix) { return function.startsWith(prefix); });
        Json frame{{"function", function.toStdString()}};
        if (!module.isEmpty()) {
            frame["package"] = module.toStdString();
        }
        // Without a module a frame does not count as the app's own.
        frame["in_app"] = module.contains(QStringLiteral("sorvantik")) && !excluded;
        frames.push_back(std::move(frame));
    }
    return Json{{"frames", std::move(frames)}};
}

}  // namespace sorvantik
