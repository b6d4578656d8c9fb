#pragma once

#include "app/core/platform/engine.h"
#include "host/file_replace_handler.h"

#include <QQmlEngine>
#include <QQuickView>

#include <memory>

namespace sorvantik {

// Fills the plug-ins in their fixed registration order.
void registerGeneratedPlugins(PlatformPlugins& plugins);

// The one main window with its engine, plug-ins and the file-replace channel; lives as long as
// the process.
class HostWindow
{
public:
    static constexpr int kMinimumWidth = 480;
    static constexpr int kMinimumHeight = 600;

    HostWindow();

    QQuickView& view() { return m_view; }
    Engine& engine() { return m_engine; }

private:
    // Made before the view and gone after it: the view does not own an engine it is given.
    std::unique_ptr<QQmlEngine> m_qmlEngine;
    QQuickView m_view;
    MethodChannelRegistry m_channels;
    PlatformPlugins m_plugins;
    FileReplaceHandler m_fileReplace;
    Engine m_engine;
};

}  // namespace sorvantik
