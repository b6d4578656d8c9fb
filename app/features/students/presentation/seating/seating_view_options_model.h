#pragma once

#include "app/core/providers/view_model.h"
#include "packages/class_register/seating/seating_options.h"
#include "packages/core/text/name_format.h"

#include <QCoroTask>

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <qqmlregistration.h>

namespace sorvantik {

// The "Ansicht anpassen" choices: the name format and the grade on the desks (applied at once and
// kept for every class), the period of that grade, and the room's orientation and size (stored
// with the class). A room write that fails shows its text, and the choices return to the room
// that is stored.
class SeatingViewOptionsModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString classId READ classId WRITE setClassId NOTIFY classIdChanged)
    Q_PROPERTY(int nameIndex READ nameIndex NOTIFY choicesChanged)
    Q_PROPERTY(int metricIndex READ metricIndex NOTIFY choicesChanged)
    Q_PROPERTY(int sizeIndex READ sizeIndex NOTIFY choicesChanged)
    Q_PROPERTY(bool portrait READ portrait NOTIFY choicesChanged)
    Q_PROPERTY(bool showsPeriod READ showsPeriod NOTIFY choicesChanged)
    Q_PROPERTY(QString roomHint READ roomHint NOTIFY choicesChanged)
    Q_PROPERTY(QStringList nameTexts READ nameTexts CONSTANT)
    Q_PROPERTY(QStringList metricTexts READ metricTexts CONSTANT)
    Q_PROPERTY(QStringList sizeTexts READ sizeTexts CONSTANT)
    Q_PROPERTY(QString labelsTitle READ labelsTitle CONSTANT)
    Q_PROPERTY(QString roomTitle READ roomTitle CONSTANT)
    Q_PROPERTY(QString nameCaption READ nameCaption CONSTANT)
    Q_PROPERTY(QString metricCaption READ metricCaption CONSTANT)
    Q_PROPERTY(QString periodCaption READ periodCaption CONSTANT)
    Q_PROPERTY(QString orientationCaption READ orientationCaption CONSTANT)
    Q_PROPERTY(QString sizeCaption READ sizeCaption CONSTANT)
    Q_PROPERTY(double labelsSideBySideFrom READ labelsSideBySideFrom CONSTANT)
    Q_PROPERTY(double roomSideBySideFrom READ roomSideBySideFrom CONSTANT)
    Q_PROPERTY(double maxWidth READ maxWidth CONSTANT)

public:
    explicit SeatingViewOptionsModel(QObject* parent = nullptr);

    static inline const QString sizeFailed = QStringLiteral("Raumgröße konnte nicht gespeichert werden.");
    static inline const QString orientationFailed = QStringLiteral("Ausrichtung konnte nicht gespeichert werden.");
    static constexpr double iconOnlyChipsBelow = 190;

    QString classId() const { return m_classId; }
    void setClassId(const QString& classId);
    int nameIndex() const { return int(m_nameFormat); }
    int metricIndex() const { return int(m_metric); }
    int sizeIndex() const;
    bool portrait() const { return m_portrait; }
    bool showsPeriod() const { return m_metric != SeatMetric::none; }
    // Width " × " height of the room the current choices give, in whole units.
    QString roomHint() const;
    QStringList nameTexts() const;
    QStringList metricTexts() const;
    QStringList sizeTexts() const;
    QString labelsTitle() const { return QStringLiteral("Beschriftung"); }
    QString roomTitle() const { return QStringLiteral("Raum"); }
    QString nameCaption() const { return QStringLiteral("Namen"); }
    QString metricCaption() const { return QStringLiteral("Noten auf Tischen"); }
    QString periodCaption() const { return QStringLiteral("Zeitraum"); }
    QString orientationCaption() const { return QStringLiteral("Ausrichtung"); }
    QString sizeCaption() const { return QStringLiteral("Größe"); }
    double labelsSideBySideFrom() const { return 400; }
    double roomSideBySideFrom() const { return 260; }
    double maxWidth() const { return 450; }

    // The two orientation chips {value, label, tooltip, icon}; below 190 of width only their icons.
    Q_INVOKABLE QVariantList orientationItems(double width) const;
    Q_INVOKABLE void chooseName(int index);
    Q_INVOKABLE void chooseMetric(int index);
    Q_INVOKABLE void chooseSize(int index);
    Q_INVOKABLE void choosePortrait(bool portrait);

Q_SIGNALS:
    void classIdChanged();
    void choicesChanged();

private:
    QCoro::Task<void> writeRoom(QString code, QString failureText);
    void followStoredRoom();

    QString m_classId;
    bool m_copied = false;
    NameFormat m_nameFormat = NameFormat::firstLast;
    SeatMetric m_metric = SeatMetric::none;
    QString m_roomSize = QStringLiteral("M");
    bool m_portrait = false;
};

}  // namespace sorvantik
