// glib names a struct member "signals", which Qt defines as a macro: glib goes first.
#include <libsecret/secret.h>

#include "host/plugins/secret_service_store.h"

#include "packages/core/app_error.h"
#include "packages/crypto/secret_bytes.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace sorvantik {

namespace {

const SecretSchema* schema()
{
    static const SecretSchema s = {"org.sorvantik.Sorvantik",
                                   SECRET_SCHEMA_NONE,
                                   {
                                       {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"group", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                   },
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

// What a worker call found; errors are turned into exceptions back on the calling thread,
// because QtConcurrent would wrap ours.
struct Outcome
{
    std::optional<QString> value;
    std::optional<QString> error;
};

// The service's error text names no secret; it says why the keychain could not be reached.
QString describe(GError* error, const char* what)
{
    const QString detail = error != nullptr ? QString::fromUtf8(error->message) : QString();
    if (error != nullptr) {
        g_error_free(error);
    }
    return QStringLiteral("Der sichere Speicher ist nicht erreichbar (%1): %2").arg(QString::fromUtf8(what), detail);
}

// What a read that found nothing, or a deletion, left behind. libsecret answers for a locked item
// (an unlock prompt dismissed or impossible) as if it were missing when reading, and skips it
// silently when deleting: an item still found here is a failure, not an absence. A null key
// looks at the whole group.
Outcome leftOver(const QByteArray& key, const QByteArray& group, const char* what)
{
    GError* error = nullptr;
    GList* found = key.isNull() ? secret_password_search_sync(schema(), SECRET_SEARCH_NONE, nullptr, &error, "group",
                                                              group.constData(), nullptr)
                                : secret_password_search_sync(schema(), SECRET_SEARCH_NONE, nullptr, &error, "key",
                                                              key.constData(), "group", group.constData(), nullptr);
    const bool holds = found != nullptr;
    g_list_free_full(found, g_object_unref);
    if (error != nullptr) {
        return {std::nullopt, describe(error, what)};
    }
    if (holds) {
        return {std::nullopt, QStringLiteral("Der sichere Speicher ist gesperrt (%1)").arg(QString::fromUtf8(what))};
    }
    return {};
}

std::optional<QString> unwrap(const Outcome& outcome)
{
    if (outcome.error) {
        throw StateError(*outcome.error);
    }
    return outcome.value;
}

QString groupOf(const SecureItemAttributes& attributes)
{
    return attributes.group.isEmpty() ? QStringLiteral("sorvantik") : attributes.group;
}

}  // namespace

QCoro::Task<std::optional<QString>> SecretServiceStore::read(QString key, SecureItemAttributes attributes)
{
    const QByteArray k = key.toUtf8();
    const QByteArray g = groupOf(attributes).toUtf8();
    auto work = QtConcurrent::run([k, g]() -> Outcome {
        GError* error = nullptr;
        gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "key", k.constData(), "group",
                                                   g.constData(), nullptr);
        if (error != nullptr) {
            return {std::nullopt, describe(error, "lesen")};
        }
        if (value == nullptr) {
            return leftOver(k, g, "lesen");
        }
        Outcome found{QString::fromUtf8(value), std::nullopt};
        secret_password_free(value);
        return found;
    });
    const Outcome outcome = co_await work;
    co_return unwrap(outcome);
}

QCoro::Task<void> SecretServiceStore::write(QString key, QString value, SecureItemAttributes attributes)
{
    const QByteArray k = key.toUtf8();
    const QByteArray g = groupOf(attributes).toUtf8();
    // The one buffer of the secret moves into the worker and is wiped there, not a copy of it.
    auto work = QtConcurrent::run([k, g, secret = SecretBytes::fromUtf8(value)]() mutable -> Outcome {
        GError* error = nullptr;
        const QByteArray label = "Sorvantik " + k;
        const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                       secret.bytes().constData(), nullptr, &error, "key",
                                                       k.constData(), "group", g.constData(), nullptr);
        secret.close();
        if (!ok || error != nullptr) {
            return {std::nullopt, describe(error, "schreiben")};
        }
        return {};
    });
    const Outcome outcome = co_await work;
    unwrap(outcome);
}

QCoro::Task<void> SecretServiceStore::remove(QString key, SecureItemAttributes attributes)
{
    const QByteArray k = key.toUtf8();
    const QByteArray g = groupOf(attributes).toUtf8();
    auto work = QtConcurrent::run([k, g]() -> Outcome {
        GError* error = nullptr;
        secret_password_clear_sync(schema(), nullptr, &error, "key", k.constData(), "group", g.constData(), nullptr);
        if (error != nullptr) {
            return {std::nullopt, describe(error, "löschen")};
        }
        return leftOver(k, g, "löschen");
    });
    const Outcome outcome = co_await work;
    unwrap(outcome);
}

QCoro::Task<void> SecretServiceStore::removeGroup(QString group)
{
    const QByteArray g = group.toUtf8();
    auto work = QtConcurrent::run([g]() -> Outcome {
        GError* error = nullptr;
        secret_password_clear_sync(schema(), nullptr, &error, "group", g.constData(), nullptr);
        if (error != nullptr) {
            return {std::nullopt, describe(error, "löschen")};
        }
        return leftOver({}, g, "löschen");
    });
    const Outcome outcome = co_await work;
    unwrap(outcome);
}

}  // namespace sorvantik
