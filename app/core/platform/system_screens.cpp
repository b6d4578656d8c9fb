/*
 * Counts open screens under the generation they began in, so a late close never lowers a newer
 * generation's count.
 */
#include "app/core/platform/system_screens.h"

namespace sorvantik {

int SystemScreens::open()
{
    m_open[m_generation] += 1;
    return m_generation;
}

void SystemScreens::close(int generation)
{
    const int left = m_open.value(generation) - 1;
    if (left <= 0) {
        m_open.remove(generation);
    } else {
        m_open.insert(generation, left);
    }
}

}  // namespace sorvantik
