#pragma once

#include <QCoroTask>
#include <QString>

namespace sorvantik {

// Hands a finished PDF to the desktop for printing or sharing.
class PdfPrinting
{
public:
    virtual ~PdfPrinting() = default;
    virtual QCoro::Task<bool> present(QString pdfPath) = 0;
};

}  // namespace sorvantik
