#pragma once

#include "app/core/providers/neighbour_providers.h"
#include "packages/class_register/klassenbuch_capability.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// The class-register capability of the session, rebuilt (with every service and command object)
// when one of the repositories it is built over is rebuilt.
extern const Provider<std::shared_ptr<KlassenbuchCapability>> klassenbuchCapabilityProvider;
// The capability's semester-shift preview: semesterShiftPreviewServiceProvider
// (app/core/providers/neighbour_providers.h).

// A provider of one member of the capability, rebuilt with it.
template<typename Member>
Provider<Member> klassenbuchMember(const QString& name, Member KlassenbuchCapability::*member)
{
    return Provider<Member>(name, [member](Ref& ref) { return (*ref.watch(klassenbuchCapabilityProvider)).*member; });
}

}  // namespace sorvantik
