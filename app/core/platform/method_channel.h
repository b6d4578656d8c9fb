#pragma once

#include "packages/core/app_error.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace sorvantik {

// What a native handler answers to one call: a value, an error, or "not implemented".
class MethodResult
{
public:
    enum class Kind { success, error, notImplemented };

    static MethodResult success(QVariant value = {});
    static MethodResult error(QString code, QString message, QVariant details = {});
    static MethodResult notImplemented();

    Kind kind() const { return m_kind; }
    const QVariant& value() const { return m_value; }
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    const QVariant& details() const { return m_details; }

private:
    Kind m_kind = Kind::notImplemented;
    QVariant m_value;
    QString m_code;
    QString m_message;
    QVariant m_details;
};

// The native side answered with an error.
class PlatformException : public AppError
{
public:
    PlatformException(QString code, const QString& message, QVariant details = {});
    const QString& code() const { return m_code; }
    const QVariant& details() const { return m_details; }

private:
    QString m_code;
    QVariant m_details;
};

// Nobody serves the channel, or its handler does not implement the method. Callers that fall
// back to their own work rely on telling this apart from a PlatformException.
class MissingPluginException : public AppError
{
public:
    enum class Reason { channelNotServed, methodNotImplemented };
    MissingPluginException(Reason reason, const QString& message);
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

using MethodHandler = std::function<QCoro::Task<MethodResult>(const QString& method, const QVariantMap& arguments)>;

// The host registers one handler per channel name; the App calls through MethodChannel.
class MethodChannelRegistry
{
public:
    void setHandler(const QString& channel, MethodHandler handler);
    void removeHandler(const QString& channel);
    std::optional<MethodHandler> handler(const QString& channel) const;

private:
    QHash<QString, MethodHandler> m_handlers;
};

// A named channel to the native side. Values cross as maps of strings, booleans and numbers.
class MethodChannel
{
public:
    MethodChannel(QString name, const MethodChannelRegistry& registry);

    const QString& name() const { return m_name; }

    // Throws PlatformException for an error answer and MissingPluginException when the channel
    // is not served or the method is not implemented.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariantMap arguments = {}) const;

private:
    QString m_name;
    const MethodChannelRegistry* m_registry;
};

}  // namespace sorvantik
