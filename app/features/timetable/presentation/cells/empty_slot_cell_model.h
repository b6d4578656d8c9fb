/*
 * Gives QML the spoken labels of an empty timetable cell, derived from a weekday and a period.
 */
#pragma once

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// What an empty period of a day tells assistive technology.
class EmptySlotCellModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int weekday READ weekday WRITE setWeekday NOTIFY changed)
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY changed)
    // "Frei: Dienstag, 3. Stunde, Klasse zuweisen".
    Q_PROPERTY(QString freeLabel READ freeLabel NOTIFY changed)
    Q_PROPERTY(QString blockedLabel READ blockedLabel CONSTANT)

public:
    explicit EmptySlotCellModel(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    int weekday() const { return m_weekday; }
    void setWeekday(int weekday);
    int period() const { return m_period; }
    void setPeriod(int period);
    QString freeLabel() const;
    // The same for every slot, which is why its property is CONSTANT and has no notify signal.
    QString blockedLabel() const;

Q_SIGNALS:
    // Shared by both inputs and freeLabel, so a change to either input refreshes the label too.
    void changed();

private:
    int m_weekday = 1;
    int m_period = 1;
};

}  // namespace sorvantik
