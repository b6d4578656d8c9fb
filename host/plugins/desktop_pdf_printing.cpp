/*
 * Hands the path over as a file URL; true confirms only the launch.
 */
#include "host/plugins/desktop_pdf_printing.h"

#include <QDesktopServices>
#include <QUrl>

namespace sorvantik {

QCoro::Task<bool> DesktopPdfPrinting::present(QString pdfPath)
{
    co_return QDesktopServices::openUrl(QUrl::fromLocalFile(pdfPath));
}

}  // namespace sorvantik
