/*
 * Tests the toast rules without any QML: how long a toast is held, and which request is current
 * after a series of operations. Both main tests are tables. The hold table calls toastHold()
 * directly, while the sequence table runs its operations on a fresh controller and then compares
 * serials, which number the requests in the order they were raised. The last test counts
 * announcements and checks that the SnackbarHelper functions reach the process-wide controller.
 */
#include "app/core/presentation/toast/toast_controller.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace sorvantik {
namespace {

TEST(ToastHoldTest, HoldTimeFromKindWordsActionAndAccessibleNavigation)
{
    struct Case
    {
        ToastKind kind;
        QString message;
        bool action;
        bool accessible;
        // Milliseconds; empty when the toast is not to time out at all.
        std::optional<int> hold;
    };
    const QString tenWords = QStringLiteral("eins zwei drei vier fünf sechs sieben acht neun zehn");
    // The joining space matters: without it the last and first words would merge and the count
    // would be 19.
    const QString twentyWords = tenWords + u' ' + tenWords;
    // Each hold is words * 300 + 1500, plus 3000 with an action, then clamped. Ten words give
    // 4500, inside the error range of 4000 to 7000. Twenty give 7500, cut to 7000. One word with
    // an action gives 4800, raised to 7000, and forty with an action give 16500, cut to 11000.
    // Punctuation alone is zero words, so 1500 is raised to the floor of its kind. The
    // mixed-script text has four words, the one with odd white space five: 5 * 300 + 1500 = 3000,
    // untouched by the clamp.
    const Case cases[] = {
        {ToastKind::success, QStringLiteral("Gespeichert"), false, false, 2000},
        {ToastKind::error, tenWords, false, false, 4500},
        {ToastKind::info, twentyWords, false, false, 7000},
        {ToastKind::success, QStringLiteral("Gespeichert"), true, false, 7000},
        {ToastKind::info, twentyWords + u' ' + twentyWords, true, false, 11000},
        {ToastKind::success, QStringLiteral("… !? –"), false, false, 2000},
        {ToastKind::error, QStringLiteral("… !? –"), false, false, 4000},
        // Words of any script; white-space runs of any kind; emoji alone are no words.
        {ToastKind::error, QStringLiteral("Ошибка сохранения 保存 \U0001F600 ٣"), false, false, 4000},
        {ToastKind::info, QStringLiteral("a\u00A0\u00A0b\tc\n\nd \U00010400x"), false, false, 3000},
        {ToastKind::info, QStringLiteral("Rückgängig"), true, true, std::nullopt},
        {ToastKind::info, QStringLiteral("Gespeichert"), false, true, 2000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toastHold(c.kind, c.message, c.action, c.accessible), c.hold) << c.message.toStdString();
    }
}

// A sequence of operations against the expected current request (its serial, or 0 for none) and
// the sticky list (serials, most recent first).
TEST(ToastControllerTest, OperationSequences)
{
    using Op = std::function<void(ToastController&)>;
    const auto oneShot = [](ToastController& c) { c.show(ToastKind::success, QStringLiteral("Gespeichert")); };
    // Builds an operation for the given topic and subject. Both are captured by value, because the
    // operation runs later, from the table.
    const auto sticky = [](NoticeTopic topic, std::optional<QString> subject) {
        return [topic, subject](ToastController& c) {
            c.showUntilDismissed(ToastKind::info, QStringLiteral("Hinweis"), std::nullopt, topic, subject);
        };
    };
    // Reports the end of the hold for whatever is current at that moment. It dereferences the
    // current request, so an operation before it must have left one.
    const auto passCurrent = [](bool expected) {
        return [expected](ToastController& c) { EXPECT_EQ(c.passingEnded(*c.current()), expected); };
    };
    const QString x = QStringLiteral("x.xlsx");
    const QString y = QStringLiteral("y.xlsx");
    struct Case
    {
        const char* name;
        std::vector<Op> ops;
        // Serials start at 1, so 0 cannot be mistaken for a request.
        int current;
        std::vector<int> sticky;
    };
    // Read each row by counting the toasts it raises. With three sticky toasts, dismissing takes 3
    // off the screen and out of the list, 2 becomes current and {2, 1} remains. With a sticky
    // toast under a one-shot, the one-shot is 2 and the list holds {1}; withdrawing the topic then
    // empties the list but leaves 2 current. Requests of the same topic and subject replace each
    // other, and two absent subjects count as the same.
    const Case cases[] = {
        {"a second one-shot replaces the first", {oneShot, oneShot}, 2, {}},
        {"the first one's passing changes nothing",
         {oneShot,
          [](ToastController& c) {
              // A copy, since the next show() overwrites the request that current() refers to.
              const ToastRequest first = *c.current();
              c.show(ToastKind::info, QStringLiteral("zwei"));
              // Serial 1 is no longer current, so its late report must not disturb serial 2.
              EXPECT_FALSE(c.passingEnded(first));
          }},
         2,
         {}},
        {"a one-shot passes and the sticky one returns",
         {sticky(NoticeTopic::restore, std::nullopt), oneShot, passCurrent(true)},
         1,
         {1}},
        {"a one-shot without sticky ones stays current after passing", {oneShot, passCurrent(false)}, 1, {}},
        {"a sticky toast does not pass", {sticky(NoticeTopic::restore, std::nullopt), passCurrent(false)}, 1, {1}},
        {"same topic and subject: only the second remains",
         {sticky(NoticeTopic::leftSave, x), sticky(NoticeTopic::leftSave, x)},
         2,
         {2}},
        {"same topic, no subjects: only the second remains",
         {sticky(NoticeTopic::restore, std::nullopt), sticky(NoticeTopic::restore, std::nullopt)},
         2,
         {2}},
        {"other subjects stay",
         {sticky(NoticeTopic::leftSave, x), sticky(NoticeTopic::leftSave, y),
          sticky(NoticeTopic::restore, std::nullopt)},
         3,
         {3, 2, 1}},
        {"withdrawing a topic without subject removes all of it",
         {sticky(NoticeTopic::leftSave, x), sticky(NoticeTopic::leftSave, y),
          sticky(NoticeTopic::restore, std::nullopt), [](ToastController& c) { c.withdraw(NoticeTopic::leftSave); }},
         3,
         {3}},
        {"withdrawing the subject on screen shows the next",
         {sticky(NoticeTopic::leftSave, x), sticky(NoticeTopic::leftSave, y),
          [y](ToastController& c) { c.withdraw(NoticeTopic::leftSave, y); }},
         1,
         {1}},
        {"withdrawing another subject leaves the toast on screen",
         {sticky(NoticeTopic::leftSave, x), sticky(NoticeTopic::leftSave, y),
          [x](ToastController& c) { c.withdraw(NoticeTopic::leftSave, x); }},
         2,
         {2}},
        {"withdrawing under a one-shot leaves the one-shot",
         {sticky(NoticeTopic::restore, std::nullopt), oneShot,
          [](ToastController& c) { c.withdraw(NoticeTopic::restore); }},
         2,
         {}},
        {"dismissing a sticky toast shows the most recent waiting one",
         {sticky(NoticeTopic::leftSave, x), sticky(NoticeTopic::leftSave, y),
          sticky(NoticeTopic::restore, std::nullopt), [](ToastController& c) { c.dismiss(); }},
         2,
         {2, 1}},
        {"dismissing a one-shot brings back the sticky one",
         {sticky(NoticeTopic::restore, std::nullopt), oneShot, [](ToastController& c) { c.dismiss(); }},
         1,
         {1}},
        {"dismissing the last leaves none", {oneShot, [](ToastController& c) { c.dismiss(); }}, 0, {}},
        {"withdrawAll clears the sticky ones on screen",
         {sticky(NoticeTopic::leftSave, x), sticky(NoticeTopic::restore, std::nullopt),
          [](ToastController& c) { c.withdrawAll(); }},
         0,
         {}},
        {"withdrawAll under a one-shot keeps the one-shot",
         {sticky(NoticeTopic::restore, std::nullopt), oneShot, [](ToastController& c) { c.withdrawAll(); }},
         2,
         {}},
        {"the sink's error toast is one-shot",
         {sticky(NoticeTopic::restore, std::nullopt),
          [](ToastController& c) { static_cast<IToastSink&>(c).showError(QStringLiteral("Fehler")); }},
         2,
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each row restarts the serials at 1, which the expected numbers rely
        // on.
        ToastController controller;
        for (const Op& op : c.ops) {
            op(controller);
        }
        // An absent request is mapped to 0, the table's value for none.
        EXPECT_EQ(controller.current() ? controller.current()->serial : 0, c.current);
        std::vector<int> sticky;
        for (const ToastRequest& r : controller.sticky()) {
            sticky.push_back(r.serial);
        }
        EXPECT_EQ(sticky, c.sticky);
    }
}

TEST(ToastControllerTest, EveryAssignmentIsAnnouncedAndSnackbarRaisesOnTheSingleton)
{
    ToastController controller;
    // Connected before the first toast, so the count covers every assignment from the start.
    QSignalSpy assigned(&controller, &ToastController::currentAssigned);
    controller.showUntilDismissed(ToastKind::info, QStringLiteral("Wiederherstellung unterbrochen"), std::nullopt,
                                  NoticeTopic::restore);
    controller.show(ToastKind::success, QStringLiteral("Gespeichert"));
    // The sticky toast is waiting, so it takes the one-shot's place; this is the third
    // announcement.
    EXPECT_TRUE(controller.passingEnded(*controller.current()));
    controller.dismiss();  // the sticky toast leaves, none follows
    controller.dismiss();  // the same (empty) value again: still announced
    // One each for the sticky toast, the one-shot, the return of the sticky one and the two
    // dismissals.
    EXPECT_EQ(assigned.count(), 5);

    // The process-wide controller keeps its serial counter for as long as it lives, so these
    // checks compare kinds and actions instead of serials.
    SnackbarHelper::showSuccess(QStringLiteral("Gespeichert"));
    ASSERT_TRUE(ToastController::instance().current().has_value());
    EXPECT_EQ(ToastController::instance().current()->kind, ToastKind::success);
    SnackbarHelper::showInfo(QStringLiteral("Kopiert"), ToastAction{QStringLiteral("Rückgängig"), [] {}});
    EXPECT_EQ(ToastController::instance().current()->action->label, QStringLiteral("Rückgängig"));
    SnackbarHelper::showError(QStringLiteral("Fehlgeschlagen"));
    EXPECT_EQ(ToastController::instance().current()->kind, ToastKind::error);
    // The new request replaces the old one whole, so the action of the info toast does not linger.
    EXPECT_FALSE(ToastController::instance().current()->action.has_value());
}

}  // namespace
}  // namespace sorvantik
