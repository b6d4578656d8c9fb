#pragma once

#include <QString>

#include <optional>

namespace sorvantik {

// The server epoch one full pull is bound to. Unpinned, the first page fixes it (also to none);
// every later page must carry the same.
struct FullPullEpoch
{
    bool pinned = false;
    std::optional<QString> epoch;

    static FullPullEpoch pinnedTo(std::optional<QString> epoch) { return FullPullEpoch{true, std::move(epoch)}; }

    bool accepts(const std::optional<QString>& pageEpoch)
    {
        if (pinned) {
            return pageEpoch == epoch;
        }
        pinned = true;
        epoch = pageEpoch;
        return true;
    }
};

}  // namespace sorvantik
