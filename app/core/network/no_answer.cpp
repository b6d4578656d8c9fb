#include "app/core/network/no_answer.h"

#include "app/core/network/http_client_exception.h"
#include "app/core/network/timeout_exception.h"

namespace sorvantik {

bool noAnswerReached(const std::exception_ptr& failure)
{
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

}  // namespace sorvantik
