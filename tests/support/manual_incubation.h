#pragma once

#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlEngine>
#include <QQmlIncubationController>

namespace sorvantik::test {

// While it lives, objects the engine makes asynchronously (asynchronous loaders, incubated pages,
// delegates made inside them) advance only when the test says so, as between two frames; the
// engine's own controller is back afterwards.
class ManualIncubation final : public QQmlIncubationController
{
public:
    explicit ManualIncubation(QQmlEngine& engine)
        : m_engine(engine)
        , m_previous(engine.incubationController())
    {
        engine.setIncubationController(this);
    }
    ~ManualIncubation() override
    {
        finish();
        m_engine.setIncubationController(m_previous);
    }
    ManualIncubation(const ManualIncubation&) = delete;
    ManualIncubation& operator=(const ManualIncubation&) = delete;

    bool pending() const { return incubatingObjectCount() > 0; }
    // Makes 1 ms slices with room for a frame after each, as the app's pacer leaves, until done()
    // holds right after a slice (or 500 slices have passed); returns how many slices were made.
    template<typename Done>
    int sliceUntil(Done done)
    {
        int slices = 0;
        while (slices < 500) {
            incubateFor(1);
            ++slices;
            if (done()) {
                break;
            }
            runEventsFor(5);
        }
        return slices;
    }
    // Makes everything still pending.
    void finish()
    {
        while (pending()) {
            incubateFor(1000);
        }
        // The window's controller incubates inside an event, so what a finished incubation
        // destroys goes when that event returns. Called from the test body, outside any event,
        // processEvents() would keep those deletions forever.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    QQmlEngine& m_engine;
    QQmlIncubationController* m_previous;
};

}  // namespace sorvantik::test
