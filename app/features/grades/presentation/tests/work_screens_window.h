#pragma once

#include "app/core/providers/provider_scope.h"
#include "app/core/router/router.h"
#include "app/core/router/router_providers.h"
#include "app/features/grades/presentation/grade_pages.h"
#include "packages/injection/container.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sorvantik::test {

// The work screens in an offscreen window as the app shows them: the router's stacks with a
// stand-in dashboard, the class details page and the grading screens. `openWorkScreens` makes the
// window and the router and answers the session's override for the router; `showWorkScreens` shows
// the session's dashboard in the window.
inline std::vector<Override> openWorkScreens(QSize size, const QTemporaryDir& pageFiles, std::unique_ptr<QmlView>& view,
                                             std::shared_ptr<WindowFrameScheduler>& frames,
                                             std::shared_ptr<Router>& router)
{
    constexpr RedirectInputs signedIn{.onboarded = true, .recoveryVerified = true, .sessionOpen = true};
    view.reset();
    router.reset();
    view = std::make_unique<QmlView>(size);
    frames = std::make_shared<WindowFrameScheduler>(&view->view());
    router = std::make_shared<Router>([signedIn] { return signedIn; }, frames);
    QFile dashboard(pageFiles.filePath(QStringLiteral("Dashboard.qml")));
    EXPECT_TRUE(dashboard.open(QIODevice::WriteOnly));
    dashboard.write("import QtQuick\nItem { objectName: \"dashboardPage\" }\n");
    dashboard.close();
    router->registerPage(QStringLiteral("MainNavigationScreen"), QUrl::fromLocalFile(dashboard.fileName()));
    router->registerPage(QStringLiteral("StudentListScreen"),
                         QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Students/StudentListScreen.qml")));
    registerGradePages(*router);
    std::vector<Override> overrides;
    overrides.push_back(routerProvider.overrideWithValue(router));
    return overrides;
}

inline void showWorkScreens(QmlView& view, Router& router, Container& session)
{
    ASSERT_TRUE(view.load(QByteArray("import QtQuick\nimport Sorvantik.Providers\nimport Sorvantik.Router\n"
                                     "ProviderScope { anchors.fill: parent\n"
                                     "    RouterView { anchors.fill: parent } }\n")));
    qobject_cast<ProviderScope*>(view.root())->setContainer(&session);
    router.go(QStringLiteral("/dashboard"));
    // Made between frames, then shown.
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* dashboard = view.findInWindow(QStringLiteral("dashboardPage"));
        return dashboard != nullptr && dashboard->isVisible();
    }));
    view.view().requestActivate();
}

}  // namespace sorvantik::test
