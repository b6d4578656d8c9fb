#pragma once

#include "packages/core/app_error.h"

namespace sorvantik::server {

// The database cannot be reached now (PostgreSQL restarting, its connection lost, not back yet):
// nothing of the request was kept, and the client may try again shortly.
class StoreUnavailable : public StateError
{
public:
    using StateError::StateError;
};

// The disk (or the database's space) is full: a write failed and was rolled back; reads go on.
class StoreFull : public StateError
{
public:
    using StateError::StateError;
};

}  // namespace sorvantik::server
