#pragma once

namespace sorvantik {

// The handle under which the app's database is published, so the foundation does not depend on
// the database's class; code that needs the database's operations casts back to it.
class DatabaseResource
{
public:
    virtual ~DatabaseResource() = default;
};

}  // namespace sorvantik
