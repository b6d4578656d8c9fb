#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace sorvantik {

// The sending side of the web login: hands this session to the receiver that shows `sid` and
// `recipientPublicKey`. Fails with the error of the step that failed; nothing is retried.
class IWebLoginTransfer
{
public:
    virtual ~IWebLoginTransfer() = default;
    virtual QCoro::Task<void> transfer(QByteArray recipientPublicKey, QString sid) = 0;
};

}  // namespace sorvantik
