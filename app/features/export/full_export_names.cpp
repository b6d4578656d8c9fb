#include "app/features/export/full_export_names.h"

#include "app/features/export/export_names.h"
#include "packages/class_register/classes/class_naming.h"

#include <algorithm>

namespace sorvantik {

namespace {

constexpr qsizetype kIdPrefix = 8;

QString folderOf(const SchoolClassEntity& schoolClass)
{
    // An empty folder name would make the path absolute.
    const QString folder = exportSafeName(schoolClass.schoolYear);
    return folder.isEmpty() ? QStringLiteral("_") : folder;
}

}  // namespace

QHash<QString, QString> classArchiveFileNames(const QList<SchoolClassEntity>& classes)
{
    QList<QString> bases;
    QHash<QString, int> sharing;
    for (const SchoolClassEntity& schoolClass : classes) {
        bases.append(folderOf(schoolClass) + QStringLiteral("/Noten_") + exportSafeName(classTitle(schoolClass)));
        ++sharing[bases.last()];
    }
    // Ids come from other devices unchecked: their characters go through the same safe rule.
    QList<QString> stems;
    QHash<QString, int> stemCount;
    for (qsizetype i = 0; i < classes.size(); ++i) {
        const QString& base = bases[i];
        const QString stem =
            sharing.value(base) > 1 ? base + u'_' + exportSafeName(classes[i].id.left(kIdPrefix)) : base;
        stems.append(stem);
        ++stemCount[stem];
    }
    for (qsizetype i = 0; i < classes.size(); ++i) {
        if (stemCount.value(stems[i]) > 1) {
            stems[i] = bases[i] + u'_' + exportSafeName(classes[i].id);
        }
    }
    // Whatever still meets (equal ids, or a suffixed path equal to another class's own) is
    // numbered: two entries of one name would fail the whole archive.
    QHash<QString, QString> paths;
    QSet<QString> taken;
    for (qsizetype i = 0; i < classes.size(); ++i) {
        QString path = stems[i] + QStringLiteral(".xlsx");
        for (int n = 2; taken.contains(path); ++n) {
            path = stems[i] + u'_' + QString::number(n) + QStringLiteral(".xlsx");
        }
        taken.insert(path);
        paths.insert(classes[i].id, path);
    }
    return paths;
}

QString fullExportFileName(const std::optional<QSet<QString>>& years, const QString& stamp)
{
    QString yearsPart;
    if (years) {
        QStringList labels(years->cbegin(), years->cend());
        std::sort(labels.begin(), labels.end());
        for (QString& label : labels) {
            label = exportSafeName(label);
        }
        yearsPart = u'_' + labels.join(u'+');
    }
    return QStringLiteral("Sorvantik_Export") + yearsPart + u'_' + stamp + QStringLiteral(".zip");
}

}  // namespace sorvantik
