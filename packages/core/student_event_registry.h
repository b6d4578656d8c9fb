#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// A kind of student event; equal when the ids are equal.
struct StudentEventType
{
    QString id;
    QString label;
    // The badge on a pupil's day and in the workbooks: "HA", "MA".
    QString shortLabel;

    friend bool operator==(const StudentEventType& a, const StudentEventType& b) { return a.id == b.id; }
};

// The two student event types, in this order: "homework_missing", "material_missing".
class StudentEventRegistry
{
public:
    static const StudentEventType& homeworkMissing();
    static const StudentEventType& materialMissing();
    static const QList<StudentEventType>& all();
    static std::optional<StudentEventType> tryFromId(const QString& id);
    // Throws FormatException "Unbekannter StudentEventType: <id>".
    static StudentEventType fromId(const QString& id);
};

}  // namespace sorvantik
