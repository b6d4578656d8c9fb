#pragma once

#include "app/core/platform/file_panels.h"

namespace sorvantik {

// Save and open panels as Qt file dialogs, awaited without a nested event loop.
class DialogFilePanels final : public FilePanels
{
public:
    QCoro::Task<std::optional<QString>> showSavePanel(QString suggestedName) override;
    QCoro::Task<std::optional<QString>> showOpenPanel(QString groupLabel, QStringList extensions) override;
};

}  // namespace sorvantik
