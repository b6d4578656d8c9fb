#pragma once

#include "app/core/platform/pdf_printing.h"

namespace sorvantik {

// Opens a finished PDF in the desktop's viewer, which prints and shares it.
class DesktopPdfPrinting final : public PdfPrinting
{
public:
    QCoro::Task<bool> present(QString pdfPath) override;
};

}  // namespace sorvantik
