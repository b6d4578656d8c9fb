/*
 * Offers the grading systems for a purpose, country and current value as a list for QML. A change
 * to one of these three rebuilds m_items through update(), while the label only notifies.
 * entries(), currentIndex() and idAt() all read m_items, so an index means the same entry in each
 * of them.
 */
#include "app/shared/widgets/inputs/grading_system_dropdown_model.h"

#include <QVariantMap>

namespace sorvantik {

GradingSystemDropdownModel::GradingSystemDropdownModel(QObject* parent)
    : QObject(parent)
{
    // Fills the list for the default exam purpose with no country or value, before any setter
    // runs.
    update();
}

// Keeps the order of purpose.options(), one item per system, so list positions follow that order
// directly.
QList<GradingSystemMenuItem> GradingSystemDropdownModel::menuItems(GradingSystemPurpose purpose, const QString& country,
                                                                   const QString& currentId)
{
    QList<GradingSystemMenuItem> items;
    for (const GradingSystemPtr& system : purpose.options(country, currentId)) {
        items.append({system->id(), system});
    }
    return items;
}

QString GradingSystemDropdownModel::purpose() const
{
    return m_purpose == GradingSystemPurpose::participation ? QStringLiteral("participation") : QStringLiteral("exam");
}

void GradingSystemDropdownModel::setPurpose(const QString& purpose)
{
    // Any text other than "participation" selects exam, so an unknown text on an exam model
    // changes nothing.
    const GradingSystemPurpose next =
        purpose == u"participation" ? GradingSystemPurpose::participation : GradingSystemPurpose::exam;
    if (next == m_purpose) {
        return;
    }
    m_purpose = next;
    update();
}

void GradingSystemDropdownModel::setCountry(const QString& country)
{
    if (m_country == country) {
        return;
    }
    m_country = country;
    update();
}

void GradingSystemDropdownModel::setValue(const QString& value)
{
    if (m_value == value) {
        return;
    }
    m_value = value;
    // The value is also an input of menuItems(), so the list itself may change, not just the
    // chosen index.
    update();
}

void GradingSystemDropdownModel::setLabel(const QString& label)
{
    if (m_label == label) {
        return;
    }
    m_label = label;
    Q_EMIT changed();
}

QString GradingSystemDropdownModel::fieldLabel() const
{
    // The fallback follows the purpose; setPurpose() notifies through the same signal, so the
    // label refreshes with it.
    return m_label.isEmpty() ? m_purpose.label() : m_label;
}

QVariantList GradingSystemDropdownModel::entries() const
{
    QVariantList entries;
    for (const GradingSystemMenuItem& item : m_items) {
        entries.append(QVariantMap{{QStringLiteral("value"), item.value},
                                   {QStringLiteral("name"), item.system->name()},
                                   {QStringLiteral("description"), item.system->description()}});
    }
    return entries;
}

// Searches by id rather than storing an index, so the choice survives a rebuild that moves its
// entry.
int GradingSystemDropdownModel::currentIndex() const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].value == m_value) {
            return int(i);
        }
    }
    return -1;
}

QString GradingSystemDropdownModel::idAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].value : QString();
}

// The list is replaced before the signal, so handlers never read old entries with a new value.
void GradingSystemDropdownModel::update()
{
    m_items = menuItems(m_purpose, m_country, m_value);
    Q_EMIT changed();
}

}  // namespace sorvantik
