/*
 * Packs the whole of a teacher's data into one zip held in memory: a workbook per class, the JSON
 * file and a German readme. The years, the wording and the archive paths are settled first for all
 * classes together; then each class goes through the same sheet builder as a single class export.
 * Time, country and bounds come from `data`, so no clock or database is read here, and a throw
 * from any step reaches the caller with no partial archive.
 */
#include "app/features/export/full_export_archive.h"

#include "app/features/export/class_sheet.h"
#include "app/features/export/export_service.h"
#include "app/features/export/full_export_json.h"
#include "app/features/export/full_export_names.h"
#include "app/features/export/xlsx_encoder.h"
#include "app/features/export/zip_bytes.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/core/text/terminology.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

// Period 0 stands for the whole year. The class and its lists are passed without a move, because
// the JSON is built from the same bundles afterwards.
ExcelBuildConfig wholeYearConfig(const ClassExportBundle& bundle, const SchoolYearConfigSet& years,
                                 DecimalSeparator separator, const Terminology& terminology)
{
    // Throws for a label that is not "NN/NN"; a label without stored bounds takes the country's.
    const SchoolYearConfig year = years.of(bundle.schoolClass.schoolYear).config;
    return periodBuildConfig(bundle.schoolClass, bundle.lists, 0, year, separator, terminology);
}

}  // namespace

const QString& fullExportReadme()
{
    // "z. B." holds a no-break space.
    static const QString text = QString::fromUtf8(R"README(SORVANTIK EXPORT
================

Vollständige, unverschlüsselte Kopie deiner Sorvantik-Daten – bitte sicher
aufbewahren.

Inhalt
- <Schuljahr>/Noten_<Klasse>.xlsx
                  Excel-Übersicht je Klasse (Gesamtjahr), gegliedert in einen
                  Ordner pro Schuljahr (z.)README"
                                                  "\u00a0"
                                                  R"README(B. 25_26/): Noten, Durchschnitte,
                  Fehlzeiten, Hausaufgaben/Material. Lesekopie von daten.json.
- daten.json      Alle Daten maschinenlesbar (DSGVO Art. 20), formatVersion 3:
                  Schuljahre, Klassen mit Lernenden (inkl. Sitzplan), Leistungs-
                  nachweisen, Noten, Tagesstatus, Ereignissen, Checklisten,
                  Raumobjekten, Stundenplan; dazu Ferien, Einstellungen,
                  Zeitraster. Seit Fassung 2 (18.09.2026) tragen die
                  Zeitraster-Einträge KEINEN Wochentag mehr: Ein Raster gilt
                  für alle Tage gleichermaßen. Seit Fassung 3 (30.09.2026)
                  heißen die Typen der Raumobjekte englisch: desk (Pult),
                  board (Tafel), door (Tür), window (Fenster).

Formate
- Kalendertage "JJJJ-MM-TT"; Zeitstempel ISO 8601 (UTC).
- Checklisten: "haken" listet nur gesetzte Einträge – fehlt ein Name,
  ist nichts abgehakt.

Nicht enthalten: WebUntis-Daten und offizielle Ferien (lädt die App jederzeit
neu); deine eigenen Ferien-Einträge sind enthalten.

Hinweis: Dieser Export ist eine Lesekopie, kein Konto-Backup. Das Konto
stellst du über Passwort oder 12-Wort-Wiederherstellungs-Schlüssel wieder her,
Gerätewechsel läuft über das Datenbank-Backup in den Einstellungen.
)README");
    return text;
}

QByteArray buildFullExportZipBytes(const FullExportData& data, DecimalSeparator separator,
                                   const DatedWorkbookEncoder& encoder)
{
    const SchoolYearConfigSet years = SchoolYearConfigSet::validated(data.bounds, data.country);
    const Terminology& terminology = Terminology::forCountry(data.country);
    QList<SchoolClassEntity> classes;
    for (const ClassExportBundle& bundle : data.classes) {
        classes.append(bundle.schoolClass);
    }
    // Needs the full class list at once: two classes titled "7a" in one year get an id suffix,
    // which naming them one by one could not detect.
    const QHash<QString, QString> paths = classArchiveFileNames(classes);
    QList<ZipEntry> entries;
    for (const ClassExportBundle& bundle : data.classes) {
        const ClassSheet sheet = ExportService::buildClassExcel(wholeYearConfig(bundle, years, separator, terminology));
        std::optional<QByteArray> workbook =
            encoder ? encoder(sheet, data.exportedAt) : encodeXlsx(sheet, data.exportedAt);
        // A class without workbook bytes is left out here but still appears in "daten.json", which
        // is built from `data` and not from these entries.
        if (workbook) {
            // Each id looked up was put into `classes` above, so the lookup finds a path and does
            // not fall back to an empty name.
            entries.append(ZipEntry{paths.value(bundle.schoolClass.id), std::move(*workbook)});
        }
    }
    // Class paths contain a "/" and these two names do not, so they cannot clash with a workbook.
    entries.append(ZipEntry{QStringLiteral("daten.json"), encodeFullExportJson(buildFullExportJson(data))});
    entries.append(ZipEntry{QStringLiteral("README.txt"), fullExportReadme().toUtf8()});
    // The zip is dated in whole seconds; the JSON's "exportedAt" keeps the fraction.
    return zipBytes(entries, std::time_t(data.exportedAt.epochSeconds()));
}

}  // namespace sorvantik
