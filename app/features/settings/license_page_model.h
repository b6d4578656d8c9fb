#pragma once

#include "app/core/platform/license_registry.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The entry for Qt itself, with the version the app runs on.
LicenseEntry qtLicenseEntry();

// The open-source licences page: the registered licences in their order, then Qt's own, under
// the app's version.
class LicensePageModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    // "Sorvantik" and "Version " + the app's version; just "Sorvantik" when the platform reported none.
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString backGlyph READ backGlyph CONSTANT)
    Q_PROPERTY(QString backLabel READ backLabel CONSTANT)

public:
    enum Role { PackageRole = Qt::UserRole + 1, TextRole };

    explicit LicensePageModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString title() const { return QStringLiteral("Open-Source-Lizenzen"); }
    QString versionText() const;
    QString backGlyph() const;
    QString backLabel() const { return QStringLiteral("Zurück"); }

private:
    QList<LicenseEntry> m_entries;
};

}  // namespace sorvantik
