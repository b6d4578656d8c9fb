#pragma once

#include "app/core/platform/file_delivery.h"
#include "app/core/platform/file_panels.h"
#include "app/core/platform/method_channel.h"
#include "app/core/platform/system_screens.h"
#include "packages/core/async/serial_queue.h"

#include <memory>

namespace sorvantik {

// Saves through a private staging folder and replaces the target in one step; picks through a
// private copy. The staging folders live in a per-user folder (mode 0700), never directly in
// the shared temporary folder.
class PlatformFileDelivery final : public FileDelivery
{
public:
    static constexpr auto kDeliveryFolder = "sorvantik_delivery";
    static constexpr auto kPickFolder = "sorvantik_pick";
    static constexpr auto kReplaceChannel = "sorvantik/file_replace";

    // Answers 0 or the errno of a failed rename.
    using RenameFunction = std::function<int(const QString& source, const QString& target)>;

    PlatformFileDelivery(SystemScreens& screens, std::shared_ptr<FilePanels> panels,
                         const MethodChannelRegistry& channels, QString temporaryFolder = defaultTemporaryFolder(),
                         RenameFunction rename = posixRename);

    // "<cache>/tmp" of the app, created private to the user.
    static QString defaultTemporaryFolder();
    static int posixRename(const QString& source, const QString& target);

    QCoro::Task<DeliveryResult> deliverBytes(ShareAnchor anchor, QByteArray bytes, QString fileName, QString mediaType,
                                             QString subject) override;
    QCoro::Task<DeliveryResult> writeAndDeliver(ShareAnchor anchor, QString fileName, QString mediaType,
                                                QString subject, WriteCallback write) override;
    QString lastSavedName() const override { return m_lastSavedName; }
    QCoro::Task<void> discardDeliveries() override;
    QCoro::Task<void> discardStalePicks() override;
    InterruptedSaves takeInterruptedSaves() override { return {}; }
    QCoro::Task<LeftVersionOutcome> saveLeftVersion(LeftSave) override;
    Stream<LeftSave> leftSaves() override { return {}; }
    Stream<QString> supersededLeftSaves() override { return {}; }

    QString deliveryFolder() const;
    QString pickFolder() const;

protected:
    QCoro::Task<bool> pickFile(QStringList extensions, QString label, QStringList mediaTypes,
                               PickAction action) override;

private:
    QCoro::Task<DeliveryResult> save(QString fileName, WriteCallback write, bool reportWriteFailure);
    QCoro::Task<void> replaceTarget(QString source, QString chosen);
    void sweepLegacyFiles() const;
    bool legacyFilesRemain() const;

    SystemScreens& m_screens;
    std::shared_ptr<FilePanels> m_panels;
    MethodChannel m_replaceChannel;
    QString m_temporaryFolder;
    RenameFunction m_rename;
    SerialQueue m_saves;
    QString m_lastSavedName;
    SerialQueue m_picks;
};

}  // namespace sorvantik
