#pragma once

#include "packages/core/app_error.h"
#include "packages/core/async/stream.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace sorvantik {

enum class DeliveryResult { done, cancelled, unsupported, failed };

QString toString(DeliveryResult result);

// Where the control that started a delivery sits, in window coordinates.
struct ShareAnchor
{
    QRectF rect;
};

// A file version left behind by an interrupted save, offered for keeping.
struct LeftSave
{
    QString subject;
    bool earlierVersionOffered = false;
    bool operator==(const LeftSave&) const = default;
};

struct InterruptedSaves
{
    int arrivedAnyway = 0;
    int rolledBack = 0;
    int discarded = 0;
    QList<LeftSave> open;

    bool isEmpty() const { return arrivedAnyway == 0 && rolledBack == 0 && discarded == 0 && open.isEmpty(); }
};

struct LeftVersionSaved
{
};
struct LeftVersionNotSaved
{
    QList<LeftSave> stillOpen;
};
// The old version no longer exists.
struct LeftVersionGone
{
};
using LeftVersionOutcome = std::variant<LeftVersionSaved, LeftVersionNotSaved, LeftVersionGone>;

// A file operation failed; carries the operating system's error number.
class FileSystemException : public AppError
{
public:
    FileSystemException(const QString& message, int osError);
    int osError() const { return m_osError; }

private:
    int m_osError;
};

// Moves files between the app and the teacher's file system: saves a generated file to a place
// the teacher chooses, and hands a private copy of a picked file to an action.
class FileDelivery
{
public:
    using WriteCallback = std::function<QCoro::Task<void>(QString stagingPath)>;
    using PickAction = std::function<QCoro::Task<void>(QString copyPath)>;

    virtual ~FileDelivery() = default;

    // Never throws.
    virtual QCoro::Task<DeliveryResult> deliverBytes(ShareAnchor anchor, QByteArray bytes, QString fileName,
                                                     QString mediaType, QString subject) = 0;
    // Throws what the write callback throws.
    virtual QCoro::Task<DeliveryResult> writeAndDeliver(ShareAnchor anchor, QString fileName, QString mediaType,
                                                        QString subject, WriteCallback write) = 0;

    // The action's result, or none when the teacher cancelled. Throws what the copy or the
    // action throws.
    template<typename T>
    QCoro::Task<std::optional<T>> withPickedFile(QStringList extensions, QString label, QStringList mediaTypes,
                                                 std::function<QCoro::Task<T>(QString copyPath)> action)
    {
        auto result = std::make_shared<std::optional<T>>();
        PickAction run = [action, result](QString path) -> QCoro::Task<void> {
            auto task = action(path);
            result->emplace(co_await task);
        };
        auto picking = pickFile(std::move(extensions), std::move(label), std::move(mediaTypes), run);
        const bool picked = co_await picking;
        if (!picked) {
            co_return std::nullopt;
        }
        co_return std::move(*result);
    }

    // The name of the file the last finished save went to, as the teacher named it in the save
    // panel; empty before any and where the delivery does not know it.
    virtual QString lastSavedName() const { return {}; }

    virtual QCoro::Task<void> discardDeliveries() = 0;
    virtual QCoro::Task<void> discardStalePicks() = 0;
    virtual InterruptedSaves takeInterruptedSaves() = 0;
    virtual QCoro::Task<LeftVersionOutcome> saveLeftVersion(LeftSave save) = 0;
    virtual Stream<LeftSave> leftSaves() = 0;
    virtual Stream<QString> supersededLeftSaves() = 0;

protected:
    // Runs the action with the private copy; false when the teacher cancelled.
    virtual QCoro::Task<bool> pickFile(QStringList extensions, QString label, QStringList mediaTypes,
                                       PickAction action) = 0;
};

}  // namespace sorvantik
