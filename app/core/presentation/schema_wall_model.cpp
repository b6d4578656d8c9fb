/*
 * Supplies the fixed texts and icons of the schema wall and starts its reset. The getters return
 * constants and hold no state; reset takes the root container that the base class found and hands
 * the work to a detached task.
 */
#include "app/core/presentation/schema_wall_model.h"

#include "app/core/teardown/local_sign_out.h"
#include "app/core/theme/material_icon.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

QString SchemaWallModel::heading() const
{
    return QStringLiteral("Lokale Daten passen nicht zu dieser App-Version");
}

QString SchemaWallModel::message() const
{
    return QStringLiteral(
        "Die Datenbank auf diesem Gerät stammt von einem anderen Stand der App und kann nicht weiterverwendet "
        "werden. Setze die lokalen Daten zurück – nach dem nächsten Login lädt die App deine Inhalte neu vom "
        "Server. Änderungen, die dieses Gerät noch nicht synchronisiert hatte, gehen dabei verloren.");
}

QString SchemaWallModel::resetLabel() const
{
    return QStringLiteral("Lokale Daten zurücksetzen");
}

QString SchemaWallModel::badgeGlyph() const
{
    return iconText(materialIcon<"storage">());
}

QString SchemaWallModel::resetGlyph() const
{
    return iconText(materialIcon<"restart_alt">());
}

void SchemaWallModel::reset()
{
    Container* root = container();
    // Without a container there is nothing to tear down with, so the press is logged and has no
    // other effect.
    if (root == nullptr) {
        AppLogger::warn(QStringLiteral("Schema-Wand: kein Container – Zurücksetzen unmöglich"), LogArea::db);
        return;
    }
    // The reset runs on after this call returns, and detach gets the log area and a label for it.
    detach(emergencyReset(this, *root), LogArea::db, QStringLiteral("Lokale Daten zurücksetzen"));
}

}  // namespace sorvantik
