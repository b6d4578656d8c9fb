#pragma once

#include "app/core/platform/file_delivery.h"
#include "packages/core/app_error.h"
#include "packages/core/async/stream.h"

#include <functional>
#include <utility>

namespace sorvantik::test {

// A file delivery that saves nothing: it records what it was handed and answers as told
// (unsupported unless set; it can throw or wait for the test), counts discards (and can fail
// them), hands out the interrupted saves a test set, answers saving a left version as told, and
// reports left saves when the test says so.
class FakeFileDelivery final : public FileDelivery
{
public:
    int discards = 0;
    bool failing = false;
    // What the next start finds, and what saving a left version comes to.
    InterruptedSaves interrupted;
    LeftVersionOutcome leftOutcome = LeftVersionNotSaved{};
    QList<LeftSave> savedLeft;

    struct Delivered
    {
        QByteArray bytes;
        QString fileName;
        QString mediaType;
        QString subject;
        ShareAnchor anchor;
    };
    QList<Delivered> delivered;
    DeliveryResult answer = DeliveryResult::unsupported;
    bool deliveryThrows = false;
    // The name the save panel gave the file; empty: the one offered.
    QString savedAs;
    // Awaited before a delivery answers, when set.
    std::function<QCoro::Task<void>()> hold;

    QCoro::Task<DeliveryResult> deliverBytes(ShareAnchor anchor, QByteArray bytes, QString fileName, QString mediaType,
                                             QString subject) override
    {
        delivered.append(Delivered{bytes, fileName, mediaType, subject, anchor});
        if (hold) {
            auto holding = hold();
            co_await holding;
        }
        if (deliveryThrows) {
            throw StateError(QStringLiteral("Sicherungsziel nicht erreichbar"));
        }
        co_return answer;
    }
    QString lastSavedName() const override { return savedAs; }
    QCoro::Task<DeliveryResult> writeAndDeliver(ShareAnchor, QString, QString, QString, WriteCallback) override
    {
        co_return DeliveryResult::unsupported;
    }
    QCoro::Task<void> discardDeliveries() override
    {
        ++discards;
        if (failing) {
            throw StateError(QStringLiteral("Ausliefer-Ordner gesperrt"));
        }
        co_return;
    }
    QCoro::Task<void> discardStalePicks() override { co_return; }
    InterruptedSaves takeInterruptedSaves() override { return std::exchange(interrupted, InterruptedSaves{}); }
    QCoro::Task<LeftVersionOutcome> saveLeftVersion(LeftSave save) override
    {
        savedLeft.append(save);
        co_return leftOutcome;
    }
    void reportLeftSave(const LeftSave& save) { m_leftSaves.add(save); }
    void supersede(const QString& subject) { m_superseded.add(subject); }
    Stream<LeftSave> leftSaves() override { return m_leftSaves.stream(); }
    Stream<QString> supersededLeftSaves() override { return m_superseded.stream(); }

protected:
    QCoro::Task<bool> pickFile(QStringList, QString, QStringList, PickAction) override { co_return false; }

private:
    StreamController<LeftSave> m_leftSaves;
    StreamController<QString> m_superseded;
};

}  // namespace sorvantik::test
