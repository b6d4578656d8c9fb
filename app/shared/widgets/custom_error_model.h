#pragma once

#include "packages/core/stack_trace.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <qqmlregistration.h>

#include <exception>
#include <optional>

namespace sorvantik {

// An error a view-model hands to an error panel: the caught exception and where it came from.
// Two are the same error only when they hold the same exception object.
struct ShownError
{
    Q_GADGET

public:
    std::exception_ptr error;
    std::optional<StackTrace> stackTrace;
};

// The error panel's state: the German description of the error, described (and, unless the
// error is a text, logged) once per distinct error.
class CustomErrorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(QString description READ description NOTIFY errorChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString retryText READ retryText CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString retryIcon READ retryIcon CONSTANT)

public:
    explicit CustomErrorModel(QObject* parent = nullptr);

    // A QString, or a ShownError.
    QVariant error() const { return m_error; }
    void setError(const QVariant& error);
    QString description() const { return m_description; }
    QString title() const { return QStringLiteral("Ein Fehler ist aufgetreten"); }
    QString retryText() const { return QStringLiteral("Erneut versuchen"); }
    QString icon() const;
    QString retryIcon() const;
    int describedCount() const { return m_described; }

Q_SIGNALS:
    void errorChanged();

private:
    bool sameAs(const QVariant& error) const;

    QVariant m_error;
    QString m_description;
    int m_described = 0;
};

}  // namespace sorvantik

Q_DECLARE_METATYPE(sorvantik::ShownError)
