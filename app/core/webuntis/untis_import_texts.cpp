/*
 * Turns a WebUntis refusal or the findings of an import into German text for the screens, without
 * state or side effects. Title and hint choose their text by the refusal's kind first and fall
 * back to its error code when the kind says nothing specific. The findings summary counts the
 * findings by group, then builds up to two sentences from the counts, so singular and plural fit
 * and a group without findings is left out.
 */
#include "app/core/webuntis/untis_import_texts.h"

#include <QStringList>

namespace sorvantik {

namespace {

// Gives an empty string when the refusal carries no code, because an empty optional must not be
// dereferenced.
QString codeText(const UntisRejection& rejection)
{
    return rejection.code ? QString::number(*rejection.code) : QString();
}

// "1 " + singular, or n + plural.
QString counted(qsizetype count, const QString& one, const QString& many)
{
    // A count of 1 gives "1 Zeile …", 3 gives "3 Zeilen …"; 0 would take the plural, but the
    // summary asks only for counts above 0.
    return count == 1 ? QStringLiteral("1 ") + one : QString::number(count) + u' ' + many;
}

}  // namespace

QString untisRejectionTitle(const UntisRejection& rejection)
{
    // Without a default label a compiler with switch warnings can point out a kind that was added
    // but has no text. The kind other leaves the switch and is told apart by its code below.
    switch (rejection.kind) {
    case UntisRejectionKind::credentials:
        return QStringLiteral("WebUntis: Zugangsdaten stimmen nicht");
    case UntisRejectionKind::noRight:
        return QStringLiteral("WebUntis: kein Zugriff auf den Stundenplan");
    case UntisRejectionKind::unknownSchool:
        return QStringLiteral("WebUntis: Schule oder Server unbekannt");
    case UntisRejectionKind::serverError:
        return QStringLiteral("WebUntis-Server meldet einen Fehler");
    case UntisRejectionKind::appRequest:
        return QStringLiteral("WebUntis versteht die Anfrage der App nicht");
    case UntisRejectionKind::dateNotAllowed:
        return QStringLiteral("WebUntis: Zeitraum nicht freigegeben");
    case UntisRejectionKind::other:
        break;
    }
    // Asks whether a code is present, not what it is, so a code of 0 would be shown as well.
    if (rejection.code) {
        return QStringLiteral("WebUntis meldet Fehler ") + codeText(rejection);
    }
    return QStringLiteral("WebUntis lehnt den Abgleich ab");
}

QString untisRejectionHint(const UntisRejection& rejection)
{
    switch (rejection.kind) {
    case UntisRejectionKind::credentials:
        return QStringLiteral("Benutzername oder Passwort stimmen nicht");
    case UntisRejectionKind::noRight:
        return QStringLiteral("der Zugang darf den Stundenplan nicht abrufen");
    case UntisRejectionKind::unknownSchool:
        return QStringLiteral("Server oder Schulkennung stimmen nicht");
    case UntisRejectionKind::serverError:
        return QStringLiteral("der WebUntis-Server meldet einen Fehler, später erneut versuchen");
    case UntisRejectionKind::appRequest:
        return QStringLiteral("die Anfrage der App passt nicht zu WebUntis (Fehler ") + codeText(rejection) + u')';
    case UntisRejectionKind::dateNotAllowed:
        return QStringLiteral("für diesen Zeitraum gibt WebUntis keinen Stundenplan frei");
    case UntisRejectionKind::other:
        break;
    }
    // As in the title, only other gets here; the advice to check the credentials stays in both
    // variants because the cause is unknown.
    if (rejection.code) {
        return QStringLiteral("WebUntis meldet Fehler ") + codeText(rejection)
               + QStringLiteral(", Zugangsdaten prüfen");
    }
    return QStringLiteral("WebUntis meldet einen Fehler, Zugangsdaten prüfen");
}

std::optional<QString> untisFindingsSummary(const QList<UntisImportFinding>& findings)
{
    if (findings.isEmpty()) {
        return std::nullopt;
    }
    qsizetype offGrid = 0;
    qsizetype incomplete = 0;
    qsizetype grid = 0;
    for (const UntisImportFinding& finding : findings) {
        if (std::holds_alternative<UntisOffGridLesson>(finding)) {
            ++offGrid;
        } else if (std::holds_alternative<UntisIncompleteRow>(finding)) {
            ++incomplete;
        } else if (std::holds_alternative<UntisTimegridDuplicatePeriod>(finding)
                   || std::holds_alternative<UntisTimegridUnitSkipped>(finding)) {
            // Duplicate periods and skipped units share one counter and so appear as one part of
            // the sentence. A finding of a further type passes through uncounted.
            ++grid;
        }
    }
    // Two off-grid lessons, one incomplete row and three grid findings give "2 Einträge liegen
    // außerhalb deines Stundenrasters (Tageszeile). Nicht übernommen: 1 Zeile ohne Datum oder
    // gültige Zeitspanne, 3 Raster-Einheiten mit Befund."
    QStringList sentences;
    if (offGrid > 0) {
        sentences.append(offGrid == 1
                             ? QStringLiteral("1 Eintrag liegt außerhalb deines Stundenrasters (Tageszeile).")
                             : QString::number(offGrid)
                                   + QStringLiteral(" Einträge liegen außerhalb deines Stundenrasters (Tageszeile)."));
    }
    QStringList parts;
    if (incomplete > 0) {
        parts.append(counted(incomplete, QStringLiteral("Zeile ohne Datum oder gültige Zeitspanne"),
                             QStringLiteral("Zeilen ohne Datum oder gültige Zeitspanne")));
    }
    if (grid > 0) {
        parts.append(
            counted(grid, QStringLiteral("Raster-Einheit mit Befund"), QStringLiteral("Raster-Einheiten mit Befund")));
    }
    if (!parts.isEmpty()) {
        sentences.append(QStringLiteral("Nicht übernommen: ") + parts.join(QStringLiteral(", ")) + u'.');
    }
    // Only renumbered days: nothing the teacher needs to hear about.
    if (sentences.isEmpty()) {
        return std::nullopt;
    }
    return sentences.join(u' ');
}

}  // namespace sorvantik
