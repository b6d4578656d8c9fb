#pragma once

#include <QString>

#include <memory>

namespace sorvantik {

// The place a screen can be resumed at; the router defines it, the device lock only keeps it.
struct ResumeTarget;

// What the device lock needs of the router.
class INavigator
{
public:
    virtual ~INavigator() = default;
    virtual void go(const QString& location) = 0;
    // The resume target of the current route, or none.
    virtual std::shared_ptr<const ResumeTarget> currentResumeTarget() const = 0;
};

}  // namespace sorvantik
