#pragma once

#include "app/core/platform/method_channel.h"
#include "app/core/platform/platform_plugins.h"

class QQmlEngine;
class QQuickView;

namespace sorvantik {

// What the host hands to the App's entry point: the window with its QML engine, the method
// channels it serves and its plug-ins. All live as long as the process.
struct Engine
{
    QQuickView* window = nullptr;
    QQmlEngine* qml = nullptr;
    MethodChannelRegistry* channels = nullptr;
    PlatformPlugins* plugins = nullptr;
};

}  // namespace sorvantik
