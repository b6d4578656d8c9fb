#pragma once

#include "packages/core/async/stream.h"
#include "packages/injection/async_element.h"
#include "packages/injection/async_provider.h"

#include <functional>
#include <memory>
#include <utility>

namespace sorvantik {

// Listens to the build's stream until the build ends.
template<typename T>
class StreamElement final : public AsyncElement<T>
{
public:
    explicit StreamElement(std::function<Stream<T>(Ref&)> build)
        : m_build(std::move(build))
    {
    }

protected:
    void build(Ref& ref) override
    {
        this->beginAsyncBuild();
        try {
            Stream<T> stream = m_build(ref);
            const BuildToken token = ref.token();
            auto subscription = std::make_shared<Subscription>(stream.listen(
                [this, token](const T& value) {
                    if (token.isCurrent()) {
                        this->deliverData(value);
                    }
                },
                [this, token](std::exception_ptr error) {
                    if (token.isCurrent()) {
                        this->deliverError(std::move(error));
                    }
                }));
            ref.onDispose([subscription] { subscription->cancel(); });
            this->finishAsyncBuild();
        } catch (...) {
            this->failAsyncBuild(std::current_exception());
        }
    }

private:
    std::function<Stream<T>(Ref&)> m_build;
};

// A provider of the latest event of a stream, as an AsyncValue. A rebuild keeps the previous
// value while it waits for the new stream's first event.
template<typename T>
using StreamProvider = AsyncProvider<T, Stream<T>, StreamElement<T>>;

}  // namespace sorvantik
