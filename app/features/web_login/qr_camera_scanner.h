#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace sorvantik {

// A camera QR code scanner of the platform, as the scanner screen drives it: started and
// stopped by the screen, it reports the raw texts of the codes in each capture, or an error.
// Linux offers none; the screen then takes the pasted connection code.
class QrCameraScanner : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;
    // The camera has been set up (and may be started).
    virtual bool isInitialized() const = 0;
    virtual bool permissionDenied() const = 0;

Q_SIGNALS:
    // The raw texts of one capture's codes, in the scanner's order (a code without text: empty).
    void detected(const QStringList& rawTexts);
    // The name of the scanner's error code.
    void failed(const QString& errorName);
};

}  // namespace sorvantik
