#pragma once

#include <QtGlobal>

namespace sorvantik {

// The identity of one sign-in. Work that belongs to a sign-in takes the mark before it waits
// and gives up when the mark is no longer the current one.
class SignInMark
{
public:
    // A mark unlike every earlier one of this process.
    static SignInMark next();

    quint64 id() const noexcept { return m_id; }
    friend bool operator==(const SignInMark&, const SignInMark&) = default;

private:
    explicit SignInMark(quint64 id)
        : m_id(id)
    {
    }
    quint64 m_id;
};

}  // namespace sorvantik
