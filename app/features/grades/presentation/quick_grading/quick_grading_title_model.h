#pragma once

#include "packages/core/time/calendar_day.h"

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The title button of the quick-grading screens: the class name and the date, or while loading
// a placeholder of the date's width. The owner sets class, date (ISO text) and loading.
class QuickGradingTitleModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString className READ className WRITE setClassName NOTIFY changed)
    Q_PROPERTY(QString date READ date WRITE setDate NOTIFY changed)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY changed)
    Q_PROPERTY(QString prefix READ prefix NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip CONSTANT)
    Q_PROPERTY(QString calendarGlyph READ calendarGlyph CONSTANT)

public:
    explicit QuickGradingTitleModel(QObject* parent = nullptr);

    QString className() const { return m_className; }
    void setClassName(const QString& name);
    QString date() const { return m_date; }
    void setDate(const QString& date);
    bool loading() const { return m_loading; }
    void setLoading(bool loading);
    // "<class> · "
    QString prefix() const { return m_className + QStringLiteral(" · "); }
    // The date as the app writes it, or a placeholder of figure spaces while loading.
    QString dateText() const;
    QString tooltip() const { return QStringLiteral("Datum wechseln"); }
    QString calendarGlyph() const;

Q_SIGNALS:
    void changed();

private:
    QString m_className;
    QString m_date;
    bool m_loading = false;
};

}  // namespace sorvantik
