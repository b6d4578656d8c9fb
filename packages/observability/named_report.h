#pragma once

#include <QString>

namespace sorvantik {

// An error object with a stable report name; the reporter uses the name as the exception type.
class NamedReport
{
public:
    virtual ~NamedReport() = default;
    virtual QString reportName() const = 0;
};

}  // namespace sorvantik
