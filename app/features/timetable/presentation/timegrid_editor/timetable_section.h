#pragma once

#include "app/core/presentation/root_scoped_view_model.h"
#include "app/core/webuntis/untis_import_state.h"
#include "packages/core/async/stream.h"
#include "packages/timetable/timegrid/timegrid_origin.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QString>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

class Container;

// The settings' "Stundenraster" row: the stored grid's summary once it has been read, and the
// time-grid editor over it. Until then the row has no subtitle and does nothing. While WebUntis
// is connected the editor may fetch the school's grid.
class TimetableSection : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY gridChanged)
    Q_PROPERTY(QString info READ info NOTIFY importChanged)
    Q_PROPERTY(bool active READ active NOTIFY gridChanged)

public:
    explicit TimetableSection(QObject* parent = nullptr);

    QString label() const { return QStringLiteral("Stundenraster"); }
    QString subtitle() const;
    QString info() const;
    bool active() const { return m_units.has_value(); }
    // Fetchable from WebUntis while it is connected (live or disrupted), else the teacher's own.
    TimegridOrigin origin() const;

    // Opens the editor with the delivered units; nothing before they arrived.
    Q_INVOKABLE void open();

Q_SIGNALS:
    void gridChanged();
    void importChanged();

private:
    void followSession(const std::shared_ptr<Container>& session);
    void setUnits(std::optional<TimegridUnitList> units);
    void setImport(UntisImport state);

    std::shared_ptr<Container> m_session;
    Subscription m_gridWatch;
    Subscription m_importWatch;
    UntisImport m_import = UntisImport::none;
    std::optional<TimegridUnitList> m_units;
};

}  // namespace sorvantik
