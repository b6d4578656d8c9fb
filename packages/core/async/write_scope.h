#pragma once

namespace sorvantik {

// The handle of one running database write, opaque to the packages. A port operation that takes
// it runs its statements inside that write; the same operation without it would queue behind the
// write and never run. The database layer hands its own kind and rejects any other.
class WriteScope
{
public:
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
    virtual ~WriteScope() = default;

protected:
    WriteScope() = default;
};

}  // namespace sorvantik
