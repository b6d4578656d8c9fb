#pragma once

#include <QStringList>

#include <vector>

namespace sorvantik {

// The call stack at one point of the program, kept as raw return addresses so that taking one
// is cheap; frames are turned into text only when a report needs them.
class StackTrace
{
public:
    StackTrace() = default;

    // The stack of the caller; skip drops further frames below it (helpers of the caller).
    static StackTrace current(int skip = 0);

    bool isEmpty() const noexcept { return m_frames.empty(); }
    int size() const noexcept { return static_cast<int>(m_frames.size()); }

    // One line per frame: "function (module)" where the symbol is known, else the address.
    QStringList frames() const;

    friend bool operator==(const StackTrace&, const StackTrace&) = default;

private:
    std::vector<void*> m_frames;
};

}  // namespace sorvantik
