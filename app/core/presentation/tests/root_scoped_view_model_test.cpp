/*
 * Checks that a view model created under a page reads its providers from the outermost scope, even
 * when a nested scope with a session container lies nearer. A provider records which kind of
 * container builds it and throws in a session one. A wrong lookup would therefore show in the
 * record, in the values seen and in the scope chosen.
 */
#include "app/core/presentation/root_scoped_view_model.h"
#include "app/core/providers/provider_scope.h"
#include "packages/injection/provider_kinds.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

namespace sorvantik {
namespace {

// Each container that built the provider: a session container refuses it, as a root-shared service.
std::shared_ptr<QStringList> builtIn = std::make_shared<QStringList>();
const Provider<QString> rootOnlyProvider(QStringLiteral("rootOnlyProvider"), [](Ref& ref) {
    const bool session = ref.watch(isSessionContainerProvider);
    // Recorded before the throw, so a refused build still leaves its "session" entry for the test
    // to find.
    builtIn->append(session ? QStringLiteral("session") : QStringLiteral("root"));
    if (session) {
        throw StateError(rootSharedMisuse(QStringLiteral("rootOnlyProvider")));
    }
    return QStringLiteral("Wurzel");
});

class RootWatcher final : public RootScopedViewModel
{
public:
    explicit RootWatcher(QObject* parent)
        : RootScopedViewModel(parent)
    {
        watch(rootOnlyProvider, [this](const QString& value) { seen.append(value); });
    }
    QStringList seen;
};

TEST(RootScopedViewModelTest, WatchesOnlyInTheOutermostScope)
{
    // Declared before the scopes that receive their addresses, so the containers are destroyed
    // after them.
    Container root;
    Container session({isSessionContainerProvider.overrideWithValue(true)});
    ProviderScope outer;
    outer.setContainer(&root);
    ProviderScope inner;
    inner.setParentItem(&outer);
    inner.setContainer(&session);

    // A page below the session's scope, and one directly below the root's.
    for (ProviderScope* nearest : {&inner, &outer}) {
        builtIn->clear();
        QQuickItem page;
        page.setParentItem(nearest);
        RootWatcher watcher(&page);
        // A QML engine would make these two calls itself; an object built in C++ needs them by
        // hand, in this order.
        watcher.classBegin();
        watcher.componentComplete();
        const QString where = nearest == &inner ? QStringLiteral("session") : QStringLiteral("root");
        EXPECT_EQ(watcher.scope(), &outer) << where.toStdString();
        EXPECT_EQ(watcher.seen, QStringList{QStringLiteral("Wurzel")}) << where.toStdString();
        EXPECT_FALSE(builtIn->contains(QStringLiteral("session"))) << where.toStdString();
    }
}

}  // namespace
}  // namespace sorvantik
