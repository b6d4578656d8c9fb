#pragma once

#include <QObject>
#include <QString>

namespace sorvantik {

// The receiver's WebSocket as the receiving screen sees it: it connects or fails, delivers text
// frames, and reports its end. The receiver only listens.
class WebLoginChannel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Ends the connection; no signal follows.
    virtual void close() = 0;

Q_SIGNALS:
    void connected();
    void failed(const QString& reason);
    void textMessage(const QString& text);
    void closed();
};

}  // namespace sorvantik
