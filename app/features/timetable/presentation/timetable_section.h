#pragma once

#include "app/core/presentation/root_scoped_view_model.h"
#include "packages/core/stream.h"
#include "packages/timetable/timegrid_origin.h"
#include "packages/timetable/timegrid_unit_entity.h"

#include <QString>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

class Container;

// The settings' "Stundenraster" row: the stored grid's summary once it has been read, and the
// time-grid editor over it. Until then the row has no subtitle and does nothing.
class TimetableSection : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY gridChanged)
    Q_PROPERTY(QString info READ info CONSTANT)
    Q_PROPERTY(bool active READ active NOTIFY gridChanged)

public:
    explicit TimetableSection(QObject* parent = nullptr);

    QString label() const { return QStringLiteral("Stundenraster"); }
    QString subtitle() const;
    // Without a WebUntis connection in this build the teacher keeps the grid herself.
    QString info() const { return QStringLiteral("Beginn und Ende der Stunden festlegen"); }
    bool active() const { return m_units.has_value(); }
    // Where the grid comes from: no WebUntis import here can fetch one.
    TimegridOrigin origin() const { return TimegridOwn{}; }

    // Opens the editor with the delivered units; nothing before they arrived.
    Q_INVOKABLE void open();

Q_SIGNALS:
    void gridChanged();

private:
    void followSession(const std::shared_ptr<Container>& session);
    void setUnits(std::optional<TimegridUnitList> units);

    std::shared_ptr<Container> m_session;
    Subscription m_gridWatch;
    std::optional<TimegridUnitList> m_units;
};

}  // namespace sorvantik
