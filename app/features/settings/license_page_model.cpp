/*
 * Lists the registered licences and, as the last row, the entry for Qt. The list is filled once in
 * the constructor and has no later updates, so licences must be registered before the model is
 * created.
 */
#include "app/features/settings/license_page_model.h"

#include "app/core/services/app_version.h"
#include "app/core/theme/material_icon.h"

#include <QtGlobal>

namespace sorvantik {

LicenseEntry qtLicenseEntry()
{
    // qVersion() names the Qt library loaded at run time, which can differ from the one the app
    // was built against.
    return LicenseEntry{
        QStringLiteral("Qt ") + QString::fromLatin1(qVersion()),
        QStringLiteral("Copyright (C) The Qt Company Ltd. und weitere Mitwirkende.\n\n"
                       "Qt wird unter der GNU Lesser General Public License, Version 3 (LGPLv3) genutzt: "
                       "https://www.gnu.org/licenses/lgpl-3.0.html. Die Quelltexte gibt es unter "
                       "https://download.qt.io/official_releases/qt/."),
    };
}

LicensePageModel::LicensePageModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_entries(LicenseRegistry::entries())
{
    m_entries.append(qtLicenseEntry());
}

int LicensePageModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant LicensePageModel::data(const QModelIndex& index, int role) const
{
    // isValid() already rules out negative rows, so only the upper bound is left to test.
    if (!index.isValid() || index.row() >= m_entries.size()) {
        return {};
    }
    const LicenseEntry& entry = m_entries.at(index.row());
    switch (role) {
    case PackageRole:
        return entry.package;
    case TextRole:
        return entry.text;
    default:
        return {};
    }
}

QHash<int, QByteArray> LicensePageModel::roleNames() const
{
    return {{PackageRole, "packageName"}, {TextRole, "licenseText"}};
}

QString LicensePageModel::versionText() const
{
    const std::optional<QString> version = appVersion();
    return version ? QStringLiteral("Sorvantik · Version ") + *version : QStringLiteral("Sorvantik");
}

QString LicensePageModel::backGlyph() const
{
    return iconText(materialIcon<"arrow_back">());
}

}  // namespace sorvantik
