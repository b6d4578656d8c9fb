#pragma once

#include "app/core/presentation/root_scoped_view_model.h"
#include "app/core/webuntis/untis_import_state.h"
#include "packages/core/async/stream.h"

#include <QString>
#include <qqmlregistration.h>

#include <memory>

namespace sorvantik {

class Container;

// The WebUntis rows of the settings: "WebUntis konfigurieren", and while there is something to
// remove, the removal row worded by the connection state.
class WebUntisSection : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString configureLabel READ configureLabel CONSTANT)
    Q_PROPERTY(QString configureInfo READ configureInfo CONSTANT)
    Q_PROPERTY(QString cloudGlyph READ cloudGlyph CONSTANT)
    Q_PROPERTY(QString linkOffGlyph READ linkOffGlyph CONSTANT)
    Q_PROPERTY(bool removable READ removable NOTIFY importChanged)
    Q_PROPERTY(QString removalLabel READ removalLabel NOTIFY importChanged)
    Q_PROPERTY(QString removalInfo READ removalInfo NOTIFY importChanged)

public:
    explicit WebUntisSection(QObject* parent = nullptr);

    QString configureLabel() const { return QStringLiteral("WebUntis konfigurieren"); }
    QString configureInfo() const { return QStringLiteral("Zugangsdaten für den Stundenplan-Import"); }
    QString cloudGlyph() const;
    QString linkOffGlyph() const;
    UntisImport importState() const { return m_import; }
    bool removable() const { return m_import != UntisImport::none; }
    QString removalLabel() const;
    QString removalInfo() const;

    // The credentials dialog; a save makes the connection state be derived anew.
    Q_INVOKABLE void configure();
    // The shared disconnect dialog: with its choice while credentials are stored, else the plain
    // deletion of the imported lessons.
    Q_INVOKABLE void remove();

Q_SIGNALS:
    void importChanged();

private:
    void followSession(const std::shared_ptr<Container>& session);
    void setImport(UntisImport state);
    std::function<void()> reevaluate() const;

    std::shared_ptr<Container> m_session;
    Subscription m_importWatch;
    UntisImport m_import = UntisImport::none;
};

}  // namespace sorvantik
