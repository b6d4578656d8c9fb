#pragma once

#include "app/core/presentation/root_scoped_view_model.h"

#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The schema wall: its texts, and its only way out, the reset of the local data (a confirmation,
// the local teardown, then the login screen). The button is always enabled.
class SchemaWallModel : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString resetLabel READ resetLabel CONSTANT)
    Q_PROPERTY(QString badgeGlyph READ badgeGlyph CONSTANT)
    Q_PROPERTY(QString resetGlyph READ resetGlyph CONSTANT)

public:
    using RootScopedViewModel::RootScopedViewModel;

    QString heading() const;
    QString message() const;
    QString resetLabel() const;
    QString badgeGlyph() const;
    QString resetGlyph() const;

    Q_INVOKABLE void reset();
};

}  // namespace sorvantik
