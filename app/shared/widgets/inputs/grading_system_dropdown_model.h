#pragma once

#include "packages/core/grading/grading_system.h"
#include "packages/core/grading/grading_system_purpose.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <qqmlregistration.h>

namespace sorvantik {

// One entry of the grading-system dropdown: the system's id as its value, the system as its
// display.
struct GradingSystemMenuItem
{
    QString value;
    GradingSystemPtr system;
};

// The grading-system dropdown of a purpose in a country: its entries, which one shows as chosen
// (none when no entry holds `value`) and its label.
class GradingSystemDropdownModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "exam" or "participation".
    Q_PROPERTY(QString purpose READ purpose WRITE setPurpose NOTIFY changed)
    Q_PROPERTY(QString country READ country WRITE setCountry NOTIFY changed)
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY changed)
    // The caller's label; empty for the purpose's own.
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
    Q_PROPERTY(QString fieldLabel READ fieldLabel NOTIFY changed)
    // Maps: value, name, description.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)

public:
    explicit GradingSystemDropdownModel(QObject* parent = nullptr);

    // The systems offered for the purpose in the country, in the order the purpose gives them;
    // a known current system the country does not offer comes last.
    static QList<GradingSystemMenuItem> menuItems(GradingSystemPurpose purpose, const QString& country,
                                                  const QString& currentId);

    QString purpose() const;
    void setPurpose(const QString& purpose);
    QString country() const { return m_country; }
    void setCountry(const QString& country);
    QString value() const { return m_value; }
    void setValue(const QString& value);
    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QString fieldLabel() const;
    QVariantList entries() const;
    int currentIndex() const;

    // The id of the entry at the index; empty outside the list (a pick without a value).
    Q_INVOKABLE QString idAt(int index) const;

Q_SIGNALS:
    void changed();

private:
    void update();

    GradingSystemPurpose m_purpose = GradingSystemPurpose::exam;
    QString m_country;
    QString m_value;
    QString m_label;
    QList<GradingSystemMenuItem> m_items;
};

}  // namespace sorvantik
