#pragma once

#include "app/features/timetable/presentation/timetable_qml_values.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <qqmlregistration.h>

namespace sorvantik {

// The texts of a chip of an imported entry that fits no slot.
class UntisDayChipModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // An UntisDayEntry.
    Q_PROPERTY(QVariant entry READ entry WRITE setEntry NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    // The tooltip and the spoken text.
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(bool cancelled READ cancelled NOTIFY changed)

public:
    explicit UntisDayChipModel(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QVariant entry() const { return QVariant::fromValue(m_entry); }
    void setEntry(const QVariant& entry);
    QString label() const { return m_entry.label(); }
    QString detail() const;
    bool cancelled() const { return m_entry.isCancelled; }

Q_SIGNALS:
    void changed();

private:
    UntisDayEntry m_entry;
};

}  // namespace sorvantik
