#pragma once

#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

#include <chrono>

class QQmlEngine;

namespace sorvantik {

// Makes what the engine creates asynchronously (asynchronous loaders, pages made between frames,
// their delegates) in slices of a few milliseconds, one after another, with the event loop's turn
// between two slices: a frame's polish and synchronisation, input and replies wait one slice at
// most. The window's own controller makes such objects only in a third of each frame, so a screen
// took many frames while the main thread mostly waited. Nothing runs while nothing is incubating.
class IncubationPacer final : public QObject, public QQmlIncubationController
{
public:
    static constexpr std::chrono::milliseconds kSlice{8};

    explicit IncubationPacer(QObject* parent = nullptr);

    // Paces the engine's asynchronous creation from now on; the pacer lives with the engine.
    static IncubationPacer* install(QQmlEngine& engine);

    // Whether a slice is due: false whenever nothing is incubating.
    bool sliceDue() const { return m_slices.isActive(); }

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void slice();

    QTimer m_slices;
};

}  // namespace sorvantik
