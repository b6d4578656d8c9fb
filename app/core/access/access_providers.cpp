/*
 * Wires the account's access state into the provider containers: one status store shared from the
 * root, the queries and the enforcement service built on it, and the functions through which they
 * reach preferences, database and account server. A server answer enters through fetchStatus; the
 * mirror notifier copies the store's value on to accessStatusProvider, from which
 * isReadonlyProvider is derived. The coroutine helpers take their shared pointers by value, so
 * that preferences and APIs stay alive in the coroutine frame while a call is suspended.
 */
#include "app/core/access/access_providers.h"

#include "app/core/network/failures/unauthorized_exception.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "packages/access/access_enforcement_service.h"
#include "packages/access/access_status_store.h"
#include "packages/injection/notifier_provider.h"
#include "packages/injection/provider_kinds.h"
#include "packages/observability/app_logger.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

void warnAccess(const QString& message, std::exception_ptr error)
{
    AppLogger::warn(message, LogArea::access, error);
}

QCoro::Task<void> writeCache(std::shared_ptr<AppPrefs> prefs, QString text)
{
    auto writing = prefs->write(PrefKeys::accessStatusV1, std::move(text));
    co_await std::move(writing);
}

// The database of this moment: the provider may have been renewed since the store was built.
QCoro::Task<void> setDatabaseReadonly(Container* root, bool readonly)
{
    const std::shared_ptr<AppDatabase> database = root->read(tableAccessProvider);
    auto setting = database->setReadonly(readonly);
    co_await std::move(setting);
}

QCoro::Task<void> writeLastUser(std::shared_ptr<AppPrefs> prefs, QString email)
{
    auto writing = prefs->write(PrefKeys::lastLoggedInUser, std::move(email));
    co_await std::move(writing);
}

// Turns the outcome of the request into a value instead of letting an exception out: no map gives
// AccessNotApplicable, an UnauthorizedException gives AccessUnauthorized, and whatever else is
// thrown, also by AccessStatus::fromMap, becomes AccessUnreachable with the exception inside.
QCoro::Task<AccessFetchResult> fetchStatus(std::shared_ptr<UserApi> api)
{
    try {
        auto fetching = api->getUserStatus();
        const std::optional<nlohmann::ordered_json> map = co_await std::move(fetching);
        if (!map) {
            co_return AccessNotApplicable{};
        }
        // A missing or non-string email leaves this empty; the status is still delivered.
        std::optional<QString> email;
        if (map->contains("email") && (*map)["email"].is_string()) {
            email = QString::fromStdString((*map)["email"].get<std::string>());
        }
        co_return AccessPayload{std::make_shared<const AccessStatus>(AccessStatus::fromMap(*map)), email};
    } catch (const UnauthorizedException&) {
        co_return AccessUnauthorized{};
    } catch (...) {
        co_return AccessUnreachable{std::current_exception()};
    }
}

QCoro::Task<nlohmann::ordered_json> sendConsent(std::shared_ptr<ConsentApi> api, std::optional<QString> terms,
                                                std::optional<QString> privacy)
{
    // The order flips here: this function takes terms first, the API takes privacy first. Both are
    // optional strings, so a swapped pair would still compile and send each version as the other
    // document's.
    auto sending = api->acceptConsent(std::move(privacy), std::move(terms));
    co_return co_await std::move(sending);
}

// Copies the store's value into its own state while its provider lives.
class AccessStatusMirror final : public Notifier<AccessStatusRef>
{
public:
    AccessStatusRef build(Ref& ref) override
    {
        // Relies on the shared handle being an AccessStatusStore; the result of the cast is used
        // unchecked.
        const auto store = std::dynamic_pointer_cast<AccessStatusStore>(ref.read(accessStateProvider).handle);
        auto listener = AccessStatusStore::makeListener([this, store] { setState(store->value()); });
        store->addListener(listener);
        // The listener captures this notifier, so it has to leave the store when the provider is
        // disposed; the store is shared and may outlive the mirror.
        ref.onDispose([store, listener] { store->removeListener(listener); });
        return store->value();
    }
};

const NotifierProvider<AccessStatusMirror> accessStatusMirrorProvider(QStringLiteral("accessStatusMirrorProvider"), [] {
    return std::make_shared<AccessStatusMirror>();
});

}  // namespace

const Provider<AccessState> accessStateProvider =
    rootShared<AccessState>(QStringLiteral("accessStateProvider"), [](Ref& ref) {
        const std::shared_ptr<AppPrefs> prefs = ref.read(appPrefsProvider);
        // The container is kept rather than the database because setDatabaseReadonly looks the
        // database up on each call. The pointer does not own, so the container must outlive the
        // calls.
        Container* root = &ref.container();
        return buildAccessState([prefs] { return prefs->read(PrefKeys::accessStatusV1); },
                                [prefs](QString text) { return writeCache(prefs, std::move(text)); },
                                [root](bool readonly) { return setDatabaseReadonly(root, readonly); }, warnAccess);
    });

const Provider<std::shared_ptr<IAccessQueries>> accessQueriesProvider(QStringLiteral("accessQueriesProvider"),
                                                                      [](Ref& ref) {
                                                                          return ref.watch(accessStateProvider).queries;
                                                                      });

const Provider<std::shared_ptr<IAccessEnforcement>>
    accessEnforcementProvider(QStringLiteral("accessEnforcementProvider"), [](Ref& ref) {
        const std::shared_ptr<AppPrefs> prefs = ref.read(appPrefsProvider);
        const auto userApi = ref.read(userApiProvider);
        const auto consentApi = ref.read(consentApiProvider);
        // Stays null outside a session container; the session life is asked for only behind the
        // check below.
        std::shared_ptr<SessionLife> life;
        if (ref.watch(isSessionContainerProvider)) {
            life = ref.watch(sessionLifeProvider);
        }
        return buildAccessEnforcement(
            ref.watch(accessStateProvider).handle, life, [prefs] { return prefs->read(PrefKeys::lastLoggedInUser); },
            [prefs](QString email) { return writeLastUser(prefs, std::move(email)); },
            [userApi] { return fetchStatus(userApi); },
            [consentApi](std::optional<QString> terms, std::optional<QString> privacy) {
                return sendConsent(consentApi, std::move(terms), std::move(privacy));
            },
            warnAccess);
    });

const Provider<AccessStatusRef> accessStatusProvider(QStringLiteral("accessStatusProvider"),
                                                     [](Ref& ref) { return ref.watch(accessStatusMirrorProvider); });

// Derived from fullAccess() alone: the reason for a restriction, such as a pending consent, plays
// no part here.
const Provider<bool> isReadonlyProvider(QStringLiteral("isReadonlyProvider"),
                                        [](Ref& ref) { return !ref.watch(accessStatusProvider)->fullAccess(); });

}  // namespace sorvantik
