#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sorvantik {

// What the checklist shows: the class, the date line, the extra columns' titles and the pupils'
// names in their order.
struct ChecklistDocument
{
    QString className;
    // "30.09.2026"
    QString date;
    QStringList columns;
    QStringList names;
};

// The font files the document embeds.
struct ChecklistFonts
{
    QString regular = QStringLiteral(":/sorvantik/fonts/Roboto-Regular.ttf");
    QString bold = QStringLiteral(":/sorvantik/fonts/Roboto-Bold.ttf");
};

// The checklist as a PDF on A4 portrait pages. Throws StateError when a font cannot be loaded or
// the writer yields nothing. Main thread (it loads fonts into the application).
QByteArray paintChecklistPdf(const ChecklistDocument& document, const ChecklistFonts& fonts);

}  // namespace sorvantik
