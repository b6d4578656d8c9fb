#pragma once

#include "app/core/theme/color/argb.h"

#include <QImage>
#include <QSize>

namespace sorvantik {

// The paper ground of the light theme: the ground colour, fourteen soft blotches and a fine
// grain. Every paint draws from the same seeded sequence, so a size always gets the same grain.
class PaperGrainPainter
{
public:
    explicit PaperGrainPainter(Argb ground)
        : m_ground(ground)
    {
    }

    Argb ground() const { return m_ground; }
    QImage paint(QSize size) const;
    // One speck per 260 square pixels.
    static int speckCount(QSize size);
    bool shouldRepaint(const PaperGrainPainter& old) const { return old.m_ground != m_ground; }

private:
    Argb m_ground;
};

}  // namespace sorvantik
