/*
 * Compares one fetched window with the lessons stored for the same days and turns the difference
 * into one transaction of upserts and deletes. Stored rows fill an id lookup and a set of orphan
 * candidates; the fetched lessons then shrink that set and fill the upsert list. The order
 * matters: read, compare, ask the session, write the lessons, and only then write the markers. An
 * incomplete fetch still writes its upserts and returns true, but deletes and marks nothing.
 */
#include "packages/webuntis/persist_untis_lessons_use_case.h"

#include "packages/observability/app_logger.h"

#include <QHash>
#include <QSet>

namespace sorvantik {

QCoro::Task<bool> PersistUntisLessonsUseCase::execute(UntisFetchOutcome outcome, DaySpan window,
                                                      CalendarDay orphanFloor, UntisImportReceipt receipt,
                                                      std::function<bool()> sessionAlive)
{
    // Local copies of the shared pointers live in the coroutine frame, so the ports outlast every
    // suspension even if this object is destroyed meanwhile; members are not touched after this.
    const auto lessons = m_lessons;
    const auto syncState = m_syncState;
    const auto clock = m_clock;
    const bool complete = outcome.isComplete();
    if (!complete) {
        AppLogger::warn(QStringLiteral("Teil-Abruf: %1 Tag(e) unbeantwortet – keine Quittung, kein Waisen-Abgleich (")
                                .arg(outcome.skippedDays.size())
                            + window.toString() + u')',
                        LogArea::webuntis);
    }
    AppLogger::debug(QStringLiteral("Verarbeite %1 Stunden in die lokale DB").arg(outcome.lessons.size()),
                     LogArea::webuntis);

    auto reading = lessons->getLessonsInRange(window);
    const QList<UntisLessonEntity> stored = co_await std::move(reading);
    // The view lists a lesson once per linked class; its WebUntis content is the same in each.
    QHash<QString, UntisLessonEntity> storedById;
    // Starts as every stored lesson from the floor on and loses each id that was fetched again;
    // what remains is gone from WebUntis.
    QSet<QString> orphans;
    for (const UntisLessonEntity& lesson : stored) {
        storedById.insert(lesson.id, lesson);
        if (lesson.date >= orphanFloor) {
            orphans.insert(lesson.id);
        }
    }
    const Instant now = clock->now();
    QList<UntisLessonEntity> upserts;
    QSet<QString> upserted;
    int unchanged = 0;
    for (const UntisLessonEntity& fetched : std::as_const(outcome.lessons)) {
        orphans.remove(fetched.id);
        const auto found = storedById.constFind(fetched.id);
        // An equal lesson is not written at all, so its row keeps the old updatedAt.
        if (found != storedById.cend() && found->contentEquals(fetched)) {
            ++unchanged;
            continue;
        }
        // A lesson of a day two requests shared comes twice: written once, as last fetched.
        if (upserted.contains(fetched.id)) {
            upserts.removeIf([&](const UntisLessonEntity& lesson) { return lesson.id == fetched.id; });
        }
        UntisLessonEntity copy = fetched;
        copy.updatedAt = now;
        upserts.append(copy);
        upserted.insert(fetched.id);
    }
    QStringList deletes;
    // After a partial fetch a missing lesson may just belong to an unanswered day, so the list
    // stays empty. Sorting gives the deletes a stable order, which QSet does not.
    if (complete) {
        deletes = QStringList(orphans.cbegin(), orphans.cend());
        deletes.sort();
    }
    // Asked after the read has suspended and with no suspension before the write starts, so a
    // session that ended meanwhile is noticed.
    if (!sessionAlive()) {
        AppLogger::debug(QStringLiteral("Import verworfen: Sitzung endete während des Fetch (") + window.toString()
                             + u')',
                         LogArea::webuntis);
        co_return false;
    }
    if (!upserts.isEmpty() || !deletes.isEmpty()) {
        AppLogger::debug(QStringLiteral("Transact Lessons – Upserts: %1, Deletes: %2, unverändert übersprungen: %3")
                             .arg(upserts.size())
                             .arg(deletes.size())
                             .arg(unchanged),
                         LogArea::webuntis);
        auto writing = lessons->syncLessonsTransact(upserts, deletes);
        co_await std::move(writing);
    }
    // Comes after the transaction so that a failed write leaves the weeks unmarked. A complete
    // fetch without any change still marks them.
    if (complete) {
        auto marking = syncState->setWeekMarkers(receipt.weeks, receipt.syncedAt);
        co_await std::move(marking);
        if (receipt.clearRejection) {
            auto clearing = syncState->clearRejection();
            co_await std::move(clearing);
        }
    }
    AppLogger::debug(QStringLiteral("Persist abgeschlossen"), LogArea::webuntis);
    co_return true;
}

}  // namespace sorvantik
