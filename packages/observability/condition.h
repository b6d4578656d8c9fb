#pragma once

#include "packages/observability/named_report.h"

#include <QString>

#include <exception>
#include <string>

namespace sorvantik {

// A named condition: a family ("SyncCondition") and a value name ("unknownTable"). Subsystems
// keep their conditions as enumerations and hand them over through a conversion to this value.
class Condition
{
public:
    Condition(QString family, QString name)
        : m_family(std::move(family))
        , m_name(std::move(name))
    {
    }
    const QString& family() const noexcept { return m_family; }
    const QString& name() const noexcept { return m_name; }
    // family + "." + name
    QString toString() const { return m_family + u'.' + m_name; }

    friend bool operator==(const Condition&, const Condition&) = default;

private:
    QString m_family;
    QString m_name;
};

// The report of one condition. It carries the condition's name and nothing else: no message.
class ConditionReport final : public std::exception, public NamedReport
{
public:
    explicit ConditionReport(Condition event)
        : m_event(std::move(event))
        , m_what(m_event.toString().toStdString())
    {
    }
    const Condition& event() const noexcept { return m_event; }
    QString reportName() const override { return m_event.toString(); }
    QString toString() const { return reportName(); }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    Condition m_event;
    std::string m_what;
};

}  // namespace sorvantik
