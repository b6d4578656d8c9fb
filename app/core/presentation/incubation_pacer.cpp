/*
 * Incubates in timed slices driven by a single-shot timer, which starts when objects begin
 * incubating and stops when none are left.
 */
#include "app/core/presentation/incubation_pacer.h"

#include <QQmlEngine>

namespace sorvantik {

IncubationPacer::IncubationPacer(QObject* parent)
    : QObject(parent)
{
    m_slices.setSingleShot(true);
    // Zero means the next turn of the event loop, not an immediate call.
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &IncubationPacer::slice);
}

IncubationPacer* IncubationPacer::install(QQmlEngine& engine)
{
    auto* pacer = new IncubationPacer(&engine);
    engine.setIncubationController(pacer);
    return pacer;
}

void IncubationPacer::incubatingObjectCountChanged(int count)
{
    if (count > 0 && !m_slices.isActive()) {
        m_slices.start();
    } else if (count == 0) {
        m_slices.stop();
    }
}

void IncubationPacer::slice()
{
    incubateFor(int(kSlice.count()));
    // The timer fires once per start, so remaining work needs a new one.
    if (incubatingObjectCount() > 0) {
        m_slices.start();
    }
}

}  // namespace sorvantik
