#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

namespace sorvantik {

// A finished export: its bytes and what the save panel and a share sheet show of it.
struct ExportArtifact
{
    QByteArray bytes;
    QString fileName;
    QString mimeType;
    // The subject when the platform shares the file.
    QString subject;

    friend bool operator==(const ExportArtifact&, const ExportArtifact&) = default;
};

struct ExportBuilt
{
    ExportArtifact artifact;
    friend bool operator==(const ExportBuilt&, const ExportBuilt&) = default;
};

// The builder logged why; there is nothing to deliver.
struct ExportBuildFailed
{
    friend bool operator==(const ExportBuildFailed&, const ExportBuildFailed&) = default;
};

// What an export builder yields; builders never throw.
using ExportBuild = std::variant<ExportBuilt, ExportBuildFailed>;

}  // namespace sorvantik
