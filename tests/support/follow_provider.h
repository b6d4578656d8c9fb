#pragma once

#include "packages/injection/container.h"

#include <memory>
#include <vector>

namespace sorvantik::test {

// The provider's latest value, kept up to date (and the provider alive) while the subscription
// put into `keep` lives.
template<typename P>
std::shared_ptr<typename P::Value> followProvider(Container& container, const P& provider,
                                                  std::vector<Subscription>& keep)
{
    auto latest = std::make_shared<typename P::Value>(container.read(provider));
    keep.push_back(container.listen(
        provider, [latest](const typename P::Value*, const typename P::Value& next) { *latest = next; }));
    return latest;
}

}  // namespace sorvantik::test
