// How the app feels, as a teacher meets it, each figure next to a bare Qt Quick program or the
// unavoidable work in the same run. Run it under Xvfb, as the app runs on a machine without a
// screen:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build-rel/bench/responsiveness/bench_responsiveness
// - start to the first frame of the login screen, against a bare program's first frame;
// - "Einloggen" to the class overview shown (realistic account: 12 classes x 30 pupils, a year of
//   daily participation grades, 40 assessment grades per pupil), against the key derivation
//   alone, with the longest main-thread stretch between the two (counter "longest_stall_ms");
// - CPU of the app left on the class overview (SORVANTIK_IDLE_SECONDS, 60 by default), against a
//   bare window left as long (counter "cpu_percent");
// - the tap on "Einstellungen" (from the class overview) to the first frame of the whole settings
//   screen over the signed-in session, against the same shell whose settings area is an empty page
//   (counters "first_tap_ms" for the first tap of a start, "longest_stall_ms").
// Each case starts this program again in a child role; the children share one account server and
// one data folder, and keep their keys in memory, so every start asks for the password again.
// SORVANTIK_BENCH_WRAP names a command the app's children run under (a profiler; "%n" in it becomes
// the child's number, so each child can write a file of its own); with SORVANTIK_BENCH_STALLS each
// main-thread stretch over 16 ms is named with its start, the CPU time the main thread spent in it
// (the rest it waited: for the render thread, or for a core on a busy machine) and the frames the
// render thread swapped meanwhile (a spinner that turns there goes on), to be found in a profile taken
// with "perf record -k CLOCK_MONOTONIC", and the sign-in's steps (progress texts, the pieces of the
// signed-in screen as they appear) are written with their time since "Einloggen", the frame they
// came with and their monotonic time.
#include "realistic_account.h"

#include "app/app_main.h"
#include "app/core/presentation/work_areas.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/router/router.h"
#include "app/core/router/router_providers.h"
#include "app/core/security/key_management_service.h"
#include "app/features/account/auth_screen_model.h"
#include "bench/support/side_by_side.h"
#include "host/host_window.h"
#include "tests/support/account_server.h"
#include "tests/support/in_memory_secure_store.h"
#include "tests/support/wait_for.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include <execinfo.h>
#include <unistd.h>

namespace sorvantik {
namespace {

constexpr const char* kChildFlag = "--responsiveness-child";
// Taps on "Einstellungen" per start of the app; the first one also loads the area's types.
constexpr int kSettingsTaps = 12;
const QString kEmail = QStringLiteral("lehrkraft@schule.de");
const QString kPassword = QStringLiteral("Kreide und Tafel 7");

double cpuSeconds(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

double processCpuSeconds()
{
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

int idleSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("SORVANTIK_IDLE_SECONDS");
    return seconds > 0 ? seconds : 60;
}

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The application object of a child: times every event the main thread handles at the outermost
// level while `measuring` is set, leaving out the probe's own checks.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!measuring || m_depth > 0 || receiver == probe) {
            ++m_depth;
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        // Named before it is handled: handling may delete the receiver (a deferred delete).
        const int type = int(event->type());
        const QByteArray named =
            showStalls ? QByteArray(receiver->metaObject()->className()) + " \"" + receiver->objectName().toUtf8() + '"'
                       : QByteArray();
        ++m_depth;
        const double cpuStarted = showStalls ? cpuSeconds(CLOCK_THREAD_CPUTIME_ID) : 0;
        const int swappedBefore = swapped.load();
        const auto started = std::chrono::steady_clock::now();
        const bool handled = QApplication::notify(receiver, event);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        --m_depth;
        longestMs = std::max(longestMs, ms);
        if (ms > 16.0) {
            ++over16;
            if (showStalls) {
                // The start on the monotonic clock, which `perf record -k CLOCK_MONOTONIC` stamps too.
                const double at = std::chrono::duration<double>(started.time_since_epoch()).count();
                const double cpuMs = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStarted) * 1000;
                std::fprintf(
                    stderr,
                    "stall %.1f ms (%.1f ms on the CPU, %d frames swapped meanwhile) at %.6f, %.1f ms after the "
                    "click: event %d to %s%s\n",
                    ms, cpuMs, swapped.load() - swappedBefore, at, sinceClick(started), type, named.constData(),
                    frameParts(started).constData());
            }
        }
        return handled;
    }

    double sinceClick(std::chrono::steady_clock::time_point at) const
    {
        return std::chrono::duration<double, std::milli>(at - clicked).count();
    }

    // With SORVANTIK_BENCH_STALLS: a step of the sign-in, with its time since the click.
    void step(const QByteArray& what) const
    {
        if (showStalls && measuring) {
            const auto now = std::chrono::steady_clock::now();
            std::fprintf(stderr, "step %.1f ms: %s (at %.6f)\n", sinceClick(now), what.constData(),
                         std::chrono::duration<double>(now.time_since_epoch()).count());
        }
    }

    // A frame's parts on the main thread, when one began inside the stretch from `started`: polish and
    // animations until "afterAnimating", the wait for the render thread until it synchronises, the
    // synchronisation itself.
    QByteArray frameParts(std::chrono::steady_clock::time_point started) const
    {
        const auto at = [](const std::atomic<qint64>& stamp) {
            return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(stamp.load()));
        };
        const auto animated = at(afterAnimating);
        const auto syncing = at(beforeSynchronizing);
        const auto synced = at(afterSynchronizing);
        if (animated < started || syncing < animated || synced < syncing) {
            return {};
        }
        const auto ms = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
        return QString::asprintf(" (polish %.1f, waiting for the render thread %.1f, sync %.1f ms)",
                                 ms(started, animated), ms(animated, syncing), ms(syncing, synced))
            .toUtf8();
    }

    // Stamped by the window's signals, some on the render thread.
    std::atomic<qint64> afterAnimating{0};
    std::atomic<qint64> beforeSynchronizing{0};
    std::atomic<qint64> afterSynchronizing{0};
    // Frames the render thread swapped, counted there: a spinner that turns on the render thread keeps
    // swapping while the main thread is held up.
    std::atomic<int> swapped{0};

    bool measuring = false;
    std::chrono::steady_clock::time_point clicked;
    // SORVANTIK_BENCH_STALLS: each stretch over 16 ms is named on stderr.
    const bool showStalls = qEnvironmentVariableIsSet("SORVANTIK_BENCH_STALLS");
    QObject* probe = nullptr;
    double longestMs = 0;
    int over16 = 0;

private:
    int m_depth = 0;
};

// Leaves the window alone for the idle time, two seconds after now (fades end, late loads land),
// then reports the process's CPU time, the wall time and the frames drawn meanwhile.
void measureIdle(QQuickWindow& window, TimingApplication& app)
{
    struct Idle
    {
        int frames = 0;
        double cpu = 0;
        QElapsedTimer wall;
    };
    const auto idle = std::make_shared<Idle>();
    QTimer::singleShot(2000, app.probe, [&window, &app, idle] {
        QObject::connect(&window, &QQuickWindow::frameSwapped, app.probe, [idle] { ++idle->frames; });
        idle->cpu = processCpuSeconds();
        idle->wall.start();
        QTimer::singleShot(idleSeconds() * 1000, app.probe, [idle] {
            say(QStringLiteral("idle %1 %2 %3")
                    .arg(processCpuSeconds() - idle->cpu)
                    .arg(double(idle->wall.nsecsElapsed()) / 1e9)
                    .arg(idle->frames)
                    .toUtf8());
            QCoreApplication::exit(0);
        });
    });
}

// A bare Qt Quick program: one window, one text.
int runBare(TimingApplication& app, bool idle)
{
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1100, 760);
    view.setColor(Qt::white);
    bool first = true;
    QObject::connect(&view, &QQuickWindow::frameSwapped, app.probe, [&] {
        if (!std::exchange(first, false)) {
            return;
        }
        say("first-frame");
        if (idle) {
            measureIdle(view, app);
        } else {
            QCoreApplication::exit(0);
        }
    });
    auto* component = new QQmlComponent(view.engine(), &view);
    component->setData("import QtQuick\nItem { Text { anchors.centerIn: parent; text: \"Sorvantik\" } }",
                       QUrl(QStringLiteral("bare.qml")));
    view.setContent(component->url(), component, component->create());
    view.show();
    return QApplication::exec();
}

// The item of that name in the visual tree below `from` (delegates are no QObject children).
QQuickItem* findItem(QQuickItem* from, const QString& objectName)
{
    if (from == nullptr || from->objectName() == objectName) {
        return from;
    }
    for (QQuickItem* child : from->childItems()) {
        if (QQuickItem* found = findItem(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

// The index of the work area on the screen of that name.
int areaIndex(const QString& screen)
{
    const auto areas = workAreas();
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (areas[i].screen == screen) {
            return int(i);
        }
    }
    return -1;
}

// Whether the selected tab's page is that screen, in place and its change of page ended, and,
// where `content` is named, that item of it is shown.
bool tabShows(QQuickItem* root, const QString& screen, const QString& content = {})
{
    QQuickItem* tabs = findItem(root, QStringLiteral("tabPages"));
    auto* page = tabs != nullptr ? tabs->property("currentItem").value<QQuickItem*>() : nullptr;
    if (page == nullptr || page->objectName() != screen || !page->isVisible()) {
        return false;
    }
    if (content.isEmpty()) {
        return true;
    }
    QQuickItem* shown = findItem(page, content);
    return shown != nullptr && shown->isVisible();
}

// The app as the host program makes it, its keys in memory. Modes: "login" ends at the login
// screen's first frame, "signin" signs in and ends on the overview, "idle" then stays; "settings"
// then taps "Einstellungen" and back to "Klassen" again and again, "settings-empty" alike with an
// empty page for the settings area.
int runApp(TimingApplication& app, const QByteArray& mode)
{
    QQuickStyle::setStyle(QStringLiteral("SorvantikStyle"));
    QQuickStyle::setFallbackStyle(QStringLiteral("Basic"));
    HostWindow window;
    window.engine().plugins->secureStore = std::make_shared<test::InMemorySecureStore>();
    QQuickView& view = window.view();

    if (app.showStalls) {
        const auto stamp = [](std::atomic<qint64>& into) {
            return [&into] { into = std::chrono::steady_clock::now().time_since_epoch().count(); };
        };
        QObject::connect(&view, &QQuickWindow::afterAnimating, app.probe, stamp(app.afterAnimating),
                         Qt::DirectConnection);
        QObject::connect(&view, &QQuickWindow::beforeSynchronizing, app.probe, stamp(app.beforeSynchronizing),
                         Qt::DirectConnection);
        QObject::connect(&view, &QQuickWindow::afterSynchronizing, app.probe, stamp(app.afterSynchronizing),
                         Qt::DirectConnection);
        QObject::connect(
            &view, &QQuickWindow::frameSwapped, app.probe, [&app] { ++app.swapped; }, Qt::DirectConnection);
    }

    enum class Stage { login, signingIn, overviewLoaded, tapped, settingsShown, returning, resting, done };
    Stage stage = Stage::login;
    std::chrono::steady_clock::time_point& clicked = app.clicked;
    QString overviewState;
    // Frames drawn since "Einloggen", and the pieces of the signed-in screen named so far.
    int framesSinceClick = 0;
    QList<QByteArray> named;
    const bool tapping = mode.startsWith("settings");
    const bool emptySettings = mode == "settings-empty";
    QTemporaryDir pages;
    QList<double> taps;
    double longestTapStallMs = 0;
    QObject* navigation = nullptr;
    // What a tap on a destination of the rail calls, queued so its own handling is measured.
    const auto tap = [&](const QString& screen) {
        QMetaObject::invokeMethod(navigation, "select", Qt::QueuedConnection, Q_ARG(int, areaIndex(screen)));
    };
    const auto tapSettings = [&] {
        // After the handler of the frame that ended the last change: the tap starts with the loop.
        QTimer::singleShot(0, app.probe, [&] {
            app.longestMs = 0;
            app.over16 = 0;
            app.measuring = true;
            clicked = std::chrono::steady_clock::now();
            stage = Stage::tapped;
            tap(QStringLiteral("SettingsScreen"));
        });
    };
    QObject::connect(&view, &QQuickWindow::frameSwapped, app.probe, [&] {
        QQuickItem* content = view.contentItem();
        if (stage == Stage::tapped) {
            if (tabShows(content, QStringLiteral("settingsScreen"),
                         emptySettings ? QString() : QStringLiteral("settingsContent"))) {
                stage = Stage::settingsShown;
                view.update();
            }
            return;
        }
        if (stage == Stage::settingsShown) {
            // The first frame that shows the whole settings screen.
            app.measuring = false;
            taps.append(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clicked).count());
            longestTapStallMs = std::max(longestTapStallMs, app.longestMs);
            if (taps.size() == kSettingsTaps) {
                QStringList figures;
                for (double ms : taps) {
                    figures.append(QString::number(ms));
                }
                say(QStringLiteral("settings-taps %1 %2").arg(longestTapStallMs).arg(figures.join(u' ')).toUtf8());
                stage = Stage::done;
                QCoreApplication::exit(0);
                return;
            }
            stage = Stage::returning;
            tap(QStringLiteral("ClassOverviewScreen"));
            return;
        }
        if (stage == Stage::returning) {
            QQuickItem* tabs = findItem(content, QStringLiteral("tabPages"));
            if (tabShows(content, QStringLiteral("classOverviewScreen"), QStringLiteral("classCards"))
                && tabs != nullptr && !tabs->property("busy").toBool()) {
                // The overview's late work (its cards' figures) ends before the next tap.
                stage = Stage::resting;
                QTimer::singleShot(1000, app.probe, tapSettings);
            } else {
                view.update();
            }
            return;
        }
        if (stage == Stage::login) {
            QQuickItem* screen = findItem(content, QStringLiteral("loginScreen"));
            if (screen == nullptr || !screen->isVisible()) {
                return;
            }
            say("first-frame");
            if (mode == "login") {
                stage = Stage::done;
                QCoreApplication::exit(0);
                return;
            }
            auto* login = screen->property("model").value<QObject*>();
            if (login == nullptr || findItem(screen, QStringLiteral("loginSubmit")) == nullptr) {
                say("error no login form");
                QCoreApplication::exit(1);
                return;
            }
            login->setProperty("email", kEmail);
            login->setProperty("password", kPassword);
            stage = Stage::signingIn;
            if (auto* form = qobject_cast<AuthScreenModel*>(login); form != nullptr && app.showStalls) {
                QObject::connect(form, &AuthScreenModel::changed, app.probe,
                                 [&app, &framesSinceClick, form, shown = QString()]() mutable {
                                     if (form->progressText() != shown) {
                                         shown = form->progressText();
                                         app.step("progress \"" + shown.toUtf8() + "\", frame "
                                                  + QByteArray::number(framesSinceClick));
                                     }
                                 });
            }
            // A second later, as a teacher who types first: the screen's entry has ended, and the
            // press is the first measured event's cause.
            QTimer::singleShot(1000, app.probe, [&, login] {
                app.longestMs = 0;
                app.over16 = 0;
                app.measuring = true;
                clicked = std::chrono::steady_clock::now();
                // What "Einloggen" calls, queued so its own handling is measured. A posted mouse click
                // would be swallowed while the page's entry transition still runs.
                QMetaObject::invokeMethod(login, "submit", Qt::QueuedConnection);
            });
            return;
        }
        if (stage == Stage::overviewLoaded) {
            // The first frame that shows the loaded overview.
            app.step("the overview's cards drawn, frame " + QByteArray::number(++framesSinceClick));
            app.measuring = false;
            stage = Stage::done;
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clicked).count();
            say(QStringLiteral("signed-in %1 %2 %3").arg(ms).arg(app.longestMs).arg(app.over16).toUtf8());
            if (tapping) {
                QQuickItem* shell = findItem(content, QStringLiteral("mainNavigationScreen"));
                navigation =
                    shell != nullptr ? shell->findChild<QObject*>(QStringLiteral("mainNavigationModel")) : nullptr;
                auto* scope = qobject_cast<ProviderScope*>(view.rootObject());
                if (navigation == nullptr || scope == nullptr || scope->container() == nullptr) {
                    say("error no navigation");
                    QCoreApplication::exit(1);
                    return;
                }
                if (emptySettings) {
                    // The shell with an empty page where the settings screen would be.
                    const QString empty = pages.filePath(QStringLiteral("EmptySettings.qml"));
                    QFile file(empty);
                    if (!file.open(QIODevice::WriteOnly)) {
                        say("error no empty page");
                        QCoreApplication::exit(1);
                        return;
                    }
                    file.write("import QtQuick\nimport QtQuick.Controls\nPage { objectName: \"settingsScreen\"; "
                               "background: null }\n");
                    file.close();
                    scope->container()
                        ->read(routerProvider)
                        ->registerPage(QStringLiteral("SettingsScreen"), QUrl::fromLocalFile(empty));
                }
                // The overview's own fade ends first.
                QTimer::singleShot(500, app.probe, tapSettings);
                return;
            }
            if (mode == "idle") {
                measureIdle(view, app);
            } else {
                QCoreApplication::exit(0);
            }
            return;
        }
        if (stage == Stage::signingIn) {
            ++framesSinceClick;
            QQuickItem* overview = findItem(content, QStringLiteral("classOverviewScreen"));
            if (app.showStalls) {
                // The pieces of the signed-in screen as they appear, each named once.
                QQuickItem* shell = findItem(content, QStringLiteral("mainNavigationScreen"));
                QObject* boot =
                    shell != nullptr ? shell->findChild<QObject*>(QStringLiteral("mainNavigationModel")) : nullptr;
                const std::pair<const char*, bool> pieces[] = {
                    {"the shell's screen made", shell != nullptr},
                    {"the boot ready", boot != nullptr && boot->property("ready").toBool()},
                    {"the work areas made", findItem(content, QStringLiteral("appShell")) != nullptr},
                    {"the overview made", overview != nullptr},
                    {"the overview shown", overview != nullptr && overview->isVisible()},
                };
                for (const auto& [piece, there] : pieces) {
                    if (there && !named.contains(piece)) {
                        named.append(piece);
                        app.step(QByteArray(piece) + ", frame " + QByteArray::number(framesSinceClick));
                    }
                }
            }
            // The timetable is the first work area: signed in, the app lands on its week.
            QQuickItem* week = findItem(content, QStringLiteral("timetableScreen"));
            if (week != nullptr && week->isVisible()) {
                QQuickItem* grid = findItem(week, QStringLiteral("desktopGridView"));
                QQuickItem* agenda = findItem(week, QStringLiteral("mobileAgendaView"));
                if ((grid != nullptr && grid->isVisible()) || (agenda != nullptr && agenda->isVisible())) {
                    app.step("the week drawn, frame " + QByteArray::number(framesSinceClick));
                    stage = Stage::overviewLoaded;
                    view.update();
                }
                return;
            }
            if (overview == nullptr) {
                return;
            }
            QObject* model = overview->findChild<QObject*>(QStringLiteral("classOverviewModel"));
            // "Empty" only on the first sign-in, before the account's data is written. The state is an
            // enum, whose text is its key. The cards are made over several frames after the data
            // arrives: the overview counts as shown once its layer for the state is drawn.
            const QString state = model != nullptr ? model->property("state").toString() : QString();
            if (std::exchange(overviewState, state) != state) {
                app.step("overview state " + state.toUtf8() + ", frame " + QByteArray::number(framesSinceClick));
            }
            if (!overview->isVisible()) {
                return;
            }
            const bool data = state.compare(QLatin1String("data"), Qt::CaseInsensitive) == 0;
            const bool empty = state.compare(QLatin1String("empty"), Qt::CaseInsensitive) == 0;
            QQuickItem* layer =
                data || empty ? findItem(overview, QLatin1String(data ? "classCards" : "classEmpty")) : nullptr;
            if (layer != nullptr && layer->isVisible()) {
                stage = Stage::overviewLoaded;
                view.update();
            }
        }
    });
    auto started = appMain(window.engine());
    view.show();
    QTimer::singleShot((idleSeconds() + 120) * 1000, app.probe, [] {
        say("error timed out");
        QCoreApplication::exit(1);
    });
    return QApplication::exec();
}

// A child that crashes names where, on stderr, which the parent forwards.
void printCrashStack(int signal)
{
    void* frames[64];
    const int depth = backtrace(frames, 64);
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

int runChild(int argc, char** argv)
{
    std::signal(SIGSEGV, printCrashStack);
    std::signal(SIGABRT, printCrashStack);
    TimingApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvantik"));
    QCoreApplication::setApplicationName(QStringLiteral("sorvantik-bench"));
    QObject probe;
    app.probe = &probe;
    const QByteArray role = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    const QByteArray mode = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    if (role == "bare") {
        return runBare(app, mode == "idle");
    }
    return runApp(app, mode);
}

// The children's world: one account server, one account with its data key, one data folder.
struct World
{
    QTemporaryDir home;
    std::optional<test::AccountServer> server;
    QByteArray dek;
    QString salt;
    QString self;
    bench::RealisticAccountCounts counts;
    bool ready = false;
};

// Made by main and gone before the application object: the server's process ends with it.
std::unique_ptr<World> g_world;

World& world()
{
    return *g_world;
}

struct ChildRun
{
    bool ok = false;
    double startToFirstFrameMs = 0;
    QList<QByteArray> lines;
};

ChildRun runChildProcess(const QStringList& arguments)
{
    ChildRun run;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    // SORVANTIK_BENCH_WRAP runs the app's children under a profiler ("perf record -g --").
    static int children = 0;
    const QString number = QString::number(++children);
    QStringList command = QString::fromLocal8Bit(qgetenv("SORVANTIK_BENCH_WRAP")).split(u' ', Qt::SkipEmptyParts);
    if (arguments.first() != QLatin1String("app")) {
        command.clear();
    }
    for (QString& word : command) {
        word.replace(QLatin1String("%n"), number);
    }
    command << world().self << QString::fromLatin1(kChildFlag) << arguments;
    child.start(command.takeFirst(), command);
    QByteArray out;
    const int limitMs = (idleSeconds() + 150) * 1000;
    while (child.state() != QProcess::NotRunning && timer.elapsed() < limitMs) {
        if (!child.waitForReadyRead(1000)) {
            continue;
        }
        out += child.readAllStandardOutput();
        if (run.startToFirstFrameMs == 0 && out.contains("first-frame")) {
            run.startToFirstFrameMs = double(timer.nsecsElapsed()) / 1e6;
        }
    }
    child.waitForFinished(5000);
    out += child.readAllStandardOutput();
    run.lines = out.split('\n');
    run.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!run.ok) {
        std::fprintf(stderr, "child %s (%s, code %d): %s\n", arguments.join(u' ').toUtf8().constData(),
                     child.exitStatus() == QProcess::CrashExit ? "crashed" : "ended", child.exitCode(),
                     out.constData());
    }
    return run;
}

std::optional<QList<QByteArray>> lineOf(const ChildRun& run, const QByteArray& head)
{
    for (const QByteArray& line : run.lines) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.first() == head) {
            return words.mid(1);
        }
    }
    return std::nullopt;
}

// The account with its data in place: made once per run of the benchmark program.
bool prepareWorld()
{
    World& w = world();
    if (w.ready) {
        return true;
    }
    const QString home = w.home.path();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        QDir(home).mkpath(QString::fromLatin1(name));
        qputenv(name, (home + u'/' + QString::fromLatin1(name)).toUtf8());
    }
    qputenv("HOME", home.toUtf8());
    w.server.emplace();
    qputenv("SORVANTIK_ACCOUNT_SERVER", w.server->baseUrl().toString().toUtf8());

    const KeyManagementService keys(KeyManagementService::standardParams());
    w.salt = keys.generateSalt();
    const LoginKeys login = test::waitFor(keys.deriveLoginKeys(kPassword, w.salt));
    const RecoveryKeys recovery = test::waitFor(keys.deriveRecoveryKeys(keys.generateRecoveryWords()));
    w.dek = keys.generateDek();
    const auto created =
        w.server->adminOk("POST", QStringLiteral("/admin/accounts"),
                          {{"email", kEmail.toStdString()},
                           {"salt", w.salt.toStdString()},
                           {"auth_key", login.authKey.toStdString()},
                           {"onboarded", true},
                           {"keys",
                            {{"encrypted_dek_password", keys.encryptDEK(w.dek, login.kek).toStdString()},
                             {"encrypted_dek_recovery", keys.encryptDEK(w.dek, recovery.encryptionKey).toStdString()},
                             {"recovery_auth_key", recovery.authKey.toStdString()}}}});
    w.server->adminOk("PATCH",
                      QStringLiteral("/admin/accounts/") + QString::fromStdString(created["id"].get<std::string>()),
                      {{"recovery_verified", true}});
    // The first sign-in makes the app's database and binds the device to the account.
    if (!runChildProcess({QStringLiteral("app"), QStringLiteral("signin")}).ok) {
        return false;
    }
    QElapsedTimer filling;
    filling.start();
    w.counts = bench::fillRealisticAccount(w.dek);
    std::fprintf(stderr, "realistic account: %d classes, %d pupils, %d grades, written in %.1f s\n", w.counts.classes,
                 w.counts.pupils, w.counts.grades, double(filling.elapsed()) / 1000);
    w.ready = true;
    return true;
}

void BM_StartToFirstFrame(benchmark::State& state, const char* role)
{
    if (!prepareWorld()) {
        state.SkipWithError("the account could not be prepared");
        return;
    }
    bench::Medians medians;
    for (auto _ : state) {
        const ChildRun run = std::strcmp(role, "bare") == 0
                                 ? runChildProcess({QStringLiteral("bare"), QStringLiteral("once")})
                                 : runChildProcess({QStringLiteral("app"), QStringLiteral("login")});
        if (!run.ok || run.startToFirstFrameMs == 0) {
            state.SkipWithError("the child showed no first frame");
            return;
        }
        state.SetIterationTime(run.startToFirstFrameMs / 1000);
    }
}
BENCHMARK_CAPTURE(BM_StartToFirstFrame, raw, "bare")
    ->Name("StartToFirstFrame/raw")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_StartToFirstFrame, ours, "app")
    ->Name("StartToFirstFrame/ours")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// raw: the key derivation the sign-in cannot do without; ours: "Einloggen" to the overview shown.
void BM_SignInToOverview(benchmark::State& state, bool app)
{
    if (!prepareWorld()) {
        state.SkipWithError("the account could not be prepared");
        return;
    }
    const KeyManagementService keys(KeyManagementService::standardParams());
    std::vector<double> stalls;
    std::vector<double> times;
    for (auto _ : state) {
        if (!app) {
            QElapsedTimer timer;
            timer.start();
            benchmark::DoNotOptimize(test::waitFor(keys.deriveLoginKeys(kPassword, world().salt)));
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            state.SetIterationTime(times.back() / 1000);
            continue;
        }
        const ChildRun run = runChildProcess({QStringLiteral("app"), QStringLiteral("signin")});
        const auto signedIn = lineOf(run, "signed-in");
        if (!run.ok || !signedIn || signedIn->size() < 3) {
            state.SkipWithError("the sign-in did not reach the overview");
            return;
        }
        times.push_back(signedIn->at(0).toDouble());
        stalls.push_back(signedIn->at(1).toDouble());
        state.SetIterationTime(times.back() / 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2] * 1000;
    if (!stalls.empty()) {
        std::sort(stalls.begin(), stalls.end());
        state.counters["longest_stall_ms"] = stalls.back();
        state.counters["median_longest_stall_ms"] = stalls[stalls.size() / 2];
    }
}
BENCHMARK_CAPTURE(BM_SignInToOverview, raw, false)
    ->Name("SignInToOverview/raw")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK_CAPTURE(BM_SignInToOverview, ours, true)
    ->Name("SignInToOverview/ours")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

// The tap on "Einstellungen" to the first frame of the screen, over the signed-in account; raw: the
// same shell with an empty page for the settings area. One start of the app taps again and again
// (back to "Klassen" between taps); the first tap of the start, which also loads the area's QML
// types, is the counter "first_tap_ms", the iterations are the taps after it.
void BM_SettingsTap(benchmark::State& state, bool app)
{
    if (!prepareWorld()) {
        state.SkipWithError("the account could not be prepared");
        return;
    }
    const ChildRun run =
        runChildProcess({QStringLiteral("app"), app ? QStringLiteral("settings") : QStringLiteral("settings-empty")});
    const auto taps = lineOf(run, "settings-taps");
    if (!run.ok || !taps || taps->size() != kSettingsTaps + 1) {
        state.SkipWithError("the settings were not shown after each tap");
        return;
    }
    std::vector<double> times;
    for (qsizetype i = 2; i < taps->size(); ++i) {
        times.push_back(taps->at(i).toDouble());
    }
    std::size_t next = 0;
    for (auto _ : state) {
        state.SetIterationTime(times[next++ % times.size()] / 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2] * 1000;
    state.counters["first_tap_ms"] = taps->at(1).toDouble();
    state.counters["longest_stall_ms"] = taps->at(0).toDouble();
}
BENCHMARK_CAPTURE(BM_SettingsTap, raw, false)
    ->Name("SettingsTap/raw")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSettingsTaps - 1);
BENCHMARK_CAPTURE(BM_SettingsTap, ours, true)
    ->Name("SettingsTap/ours")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSettingsTaps - 1);

// The CPU a window left alone uses; ours is the signed-in app on the class overview.
void BM_IdleCpu(benchmark::State& state, const char* role)
{
    if (!prepareWorld()) {
        state.SkipWithError("the account could not be prepared");
        return;
    }
    for (auto _ : state) {
        const ChildRun run = std::strcmp(role, "bare") == 0
                                 ? runChildProcess({QStringLiteral("bare"), QStringLiteral("idle")})
                                 : runChildProcess({QStringLiteral("app"), QStringLiteral("idle")});
        const auto idle = lineOf(run, "idle");
        if (!run.ok || !idle || idle->size() < 3) {
            state.SkipWithError("the child did not report its idle time");
            return;
        }
        const double cpu = idle->at(0).toDouble();
        const double wall = idle->at(1).toDouble();
        state.SetIterationTime(cpu);
        state.counters["cpu_percent"] = cpu / wall * 100;
        state.counters["frames"] = idle->at(2).toDouble();
    }
}
BENCHMARK_CAPTURE(BM_IdleCpu, raw, "bare")
    ->Name("IdleCpu/raw")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_IdleCpu, ours, "app")
    ->Name("IdleCpu/ours")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace sorvantik

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], sorvantik::kChildFlag) == 0) {
        return sorvantik::runChild(argc, argv);
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvantik"));
    QCoreApplication::setApplicationName(QStringLiteral("sorvantik-bench"));
    sorvantik::g_world = std::make_unique<sorvantik::World>();
    sorvantik::world().self = QCoreApplication::applicationFilePath();
    const int result = sorvantik::bench::runSideBySide(argc, argv);
    sorvantik::g_world.reset();
    return result;
}
