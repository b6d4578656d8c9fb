#pragma once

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
