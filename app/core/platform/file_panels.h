#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorvantik {

// The desktop's save and open panels. None means the user cancelled.
class FilePanels
{
public:
    virtual ~FilePanels() = default;
    virtual QCoro::Task<std::optional<QString>> showSavePanel(QString suggestedName) = 0;
    virtual QCoro::Task<std::optional<QString>> showOpenPanel(QString groupLabel, QStringList extensions) = 0;
};

}  // namespace sorvantik
