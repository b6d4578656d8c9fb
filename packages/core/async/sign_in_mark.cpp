/*
 * Hands out sign-in marks from one process-wide atomic counter, starting at 1.
 */
#include "packages/core/async/sign_in_mark.h"

#include <atomic>

namespace sorvantik {

SignInMark SignInMark::next()
{
    static std::atomic<quint64> counter{0};
    return SignInMark(++counter);
}

}  // namespace sorvantik
