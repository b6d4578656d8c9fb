#pragma once

#include <QObject>

#include <optional>

namespace sorvantik {

enum class LocalDbFault { schemaMismatch };

// Tells the app that the local database cannot be used. Listeners (the boot chain, the router's
// redirects, the wipe) are notified only when the fault changes.
class DatabaseHealth : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    std::optional<LocalDbFault> fault() const { return m_fault; }

    void markFault();
    // Called before a new main database object is made.
    void resetForNewInstance();

Q_SIGNALS:
    void faultChanged();

private:
    std::optional<LocalDbFault> m_fault;
};

}  // namespace sorvantik
