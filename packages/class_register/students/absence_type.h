#pragma once

#include <QString>

namespace sorvantik {

// The absence or lateness of a pupil on one day. Types compare by their code alone, so a
// type decoded from storage is interchangeable with the registry's constant of that code.
class AbsenceType
{
public:
    AbsenceType(QString id, QString shortName, QString label, bool excused);

    const QString& id() const { return m_id; }
    const QString& shortName() const { return m_shortName; }
    const QString& label() const { return m_label; }
    bool excused() const { return m_excused; }

    friend bool operator==(const AbsenceType& a, const AbsenceType& b) { return a.m_id == b.m_id; }

private:
    QString m_id;
    QString m_shortName;
    QString m_label;
    bool m_excused;
};

size_t qHash(const AbsenceType& type, size_t seed = 0);

}  // namespace sorvantik
