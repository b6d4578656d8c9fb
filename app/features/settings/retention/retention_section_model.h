#pragma once

#include "app/core/presentation/root_scoped_view_model.h"
#include "packages/core/async/stream.h"
#include "packages/retention/retention_announcement.h"
#include "packages/retention/retention_mode.h"
#include "packages/retention/retention_trace.h"

#include <QString>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

class Container;

// The group "Datenschutz & Aufbewahrung": the chosen retention period (its row opens the choice),
// a stored announcement while deleting automatically, and the last purge. Follows the open
// session's mode, announcement and trace.
class RetentionSectionModel : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString modeTitle READ modeTitle CONSTANT)
    Q_PROPERTY(QString modeSubtitle READ modeSubtitle NOTIFY stateChanged)
    Q_PROPERTY(bool announced READ announced NOTIFY stateChanged)
    Q_PROPERTY(QString announcedTitle READ announcedTitle CONSTANT)
    Q_PROPERTY(QString announcedSubtitle READ announcedSubtitle NOTIFY stateChanged)
    Q_PROPERTY(bool traced READ traced NOTIFY stateChanged)
    Q_PROPERTY(QString traceTitle READ traceTitle CONSTANT)
    Q_PROPERTY(QString traceSubtitle READ traceSubtitle NOTIFY stateChanged)
    Q_PROPERTY(QString modeGlyph READ modeGlyph CONSTANT)
    Q_PROPERTY(QString announcedGlyph READ announcedGlyph CONSTANT)
    Q_PROPERTY(QString traceGlyph READ traceGlyph CONSTANT)
    Q_PROPERTY(QString arrowGlyph READ arrowGlyph CONSTANT)

public:
    explicit RetentionSectionModel(QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Datenschutz & Aufbewahrung"); }
    QString modeTitle() const { return QStringLiteral("Alte Schuljahre aufbewahren"); }
    QString modeSubtitle() const;
    // Shown for any stored announcement while deleting automatically, also one that no longer applies.
    bool announced() const;
    QString announcedTitle() const { return QStringLiteral("Löschung angekündigt"); }
    QString announcedSubtitle() const;
    bool traced() const { return m_trace.has_value(); }
    QString traceTitle() const { return QStringLiteral("Zuletzt gelöscht"); }
    QString traceSubtitle() const;
    QString modeGlyph() const;
    QString announcedGlyph() const;
    QString traceGlyph() const;
    QString arrowGlyph() const;

    // Opens the choice of the period over the section.
    Q_INVOKABLE void openChoice();

Q_SIGNALS:
    void stateChanged();

private:
    void followSession(const std::shared_ptr<Container>& session);

    std::shared_ptr<Container> m_session;
    Subscription m_modeWatch;
    Subscription m_announcementWatch;
    Subscription m_traceWatch;
    std::optional<RetentionMode> m_mode;
    std::optional<RetentionAnnouncement> m_announcement;
    std::optional<RetentionTrace> m_trace;
};

}  // namespace sorvantik
