/*
 * Interface for opening a web address, with a bool as asynchronous answer.
 */
#pragma once

#include <QCoroTask>
#include <QUrl>

namespace sorvantik {

class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    virtual QCoro::Task<bool> openUrl(QUrl url) = 0;
};

}  // namespace sorvantik
