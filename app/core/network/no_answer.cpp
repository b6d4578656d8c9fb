/*
 * Sorts failures by type into "no answer came" and the rest, for a stored exception and for a
 * caught one; types derived from the two match as well.
 */
#include "app/core/network/no_answer.h"

#include "app/core/network/failures/http_client_exception.h"
#include "app/core/network/failures/timeout_exception.h"

namespace sorvantik {

bool noAnswerReached(const std::exception_ptr& failure)
{
    // Rethrowing a null pointer is undefined, so it is answered first.
    if (!failure) {
        return false;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const HttpClientException&) {
        return true;
    } catch (const TimeoutException&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool noAnswerReached(const std::exception& error)
{
    return dynamic_cast<const HttpClientException*>(&error) != nullptr
           || dynamic_cast<const TimeoutException*>(&error) != nullptr;
}

}  // namespace sorvantik
