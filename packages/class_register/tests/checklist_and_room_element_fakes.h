/*
 * Lets command and service tests run without a database. Each write is turned into one line of
 * text and handed to write() of the RecordingWrites base, where a test can hold it with a gate or
 * make it fail with an error. Tests compare these lines literally and in order, so changing their
 * wording breaks expectations elsewhere. Each fake object has its own gate, error and list of
 * writes.
 */
#pragma once

#include "packages/class_register/checklists/i_checklist_repository.h"
#include "packages/class_register/room_elements/i_room_element_repository.h"
#include "packages/class_register/tests/grade_fakes.h"

namespace sorvantik::test {

// Checklist and room-element repositories that record every write (see RecordingWrites); their
// reads are empty.
class RecordingChecklistRepository : public IChecklistRepository, public gradetest::RecordingWrites
{
public:
    // Class ids in the order watchForClass() was called, repeats included. Watching the states
    // leaves no trace here.
    QStringList watchedClasses;

    Stream<QList<ChecklistEntity>> watchForClass(QString classId) override
    {
        watchedClasses.append(classId);
        return {};
    }
    Stream<QList<ChecklistStateEntity>> watchStatesForClass(QString) override { return {}; }
    QCoro::Task<QList<ChecklistEntity>> getForClass(QString) override { co_return QList<ChecklistEntity>(); }
    QCoro::Task<QList<ChecklistStateEntity>> getStatesForClass(QString) override
    {
        co_return QList<ChecklistStateEntity>();
    }
    QCoro::Task<> create(QString classId, QString name) override { return write("create " + classId + ' ' + name); }
    QCoro::Task<> rename(QString id, QString name) override { return write("rename " + id + ' ' + name); }
    QCoro::Task<> remove(QString id) override { return write("remove " + id); }
    // The flag is left out of the line, so hiding and showing look the same in the record. The
    // same holds for the ticked value in toggle().
    QCoro::Task<> setHidden(QString id, bool) override { return write("setHidden " + id); }
    QCoro::Task<> toggle(QString id, QString student, bool) override { return write("toggle " + id + ' ' + student); }
};

class RecordingRoomElementRepository : public IRoomElementRepository, public gradetest::RecordingWrites
{
public:
    // Filled by the one-time read only; watching elements is not recorded.
    QStringList readClasses;

    Stream<QList<RoomElementEntity>> watchElementsForClass(QString) override { return {}; }
    QCoro::Task<QList<RoomElementEntity>> getElementsForClass(QString classId) override
    {
        readClasses.append(classId);
        co_return QList<RoomElementEntity>();
    }
    QCoro::Task<QString> createElement(QString classId, QString type, double, double) override
    {
        // The id is returned only after the write has finished. While a gate is closed the caller
        // waits here, and a failing write leaves through co_await without an id. Type and class
        // are recorded, the position is not.
        auto writing = write("create " + classId + ' ' + type);
        co_await writing;
        co_return QStringLiteral("neu");
    }
    QCoro::Task<> deleteElement(QString id) override { return write("delete " + id); }
    QCoro::Task<> saveElementLayout(RoomElementLayoutMap layout) override
    {
        // Records just the number of entries: a layout with two elements gives "save 2".
        return write(QStringLiteral("save %1").arg(layout.size()));
    }
};

}  // namespace sorvantik::test
