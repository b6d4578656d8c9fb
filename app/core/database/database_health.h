#pragma once

#include <QObject>

#include <optional>

namespace sorvantik {

// schemaMismatch: a schema version this app cannot upgrade from; damaged: the file failed its
// integrity check at opening.
enum class LocalDbFault { schemaMismatch, damaged };

// Tells the app that the local database cannot be used. Listeners (the boot chain, the router's
// redirects, the wipe) are notified only when the fault changes.
class DatabaseHealth : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    std::optional<LocalDbFault> fault() const { return m_fault; }

    void markFault(LocalDbFault fault = LocalDbFault::schemaMismatch);
    // Called before a new main database object is made.
    void resetForNewInstance();

Q_SIGNALS:
    void faultChanged();

private:
    std::optional<LocalDbFault> m_fault;
};

}  // namespace sorvantik
