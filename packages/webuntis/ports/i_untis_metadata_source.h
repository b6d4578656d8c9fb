#pragma once

#include <QCoroTask>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace sorvantik {

// The four WebUntis lists the metadata is gathered from, as the client fetches them; each
// result is the answer's list as it came.
class IUntisMetadataSource
{
public:
    virtual ~IUntisMetadataSource() = default;

    virtual QCoro::Task<nlohmann::ordered_json> fetchTimegridUnits(QString server, QString school) = 0;
    virtual QCoro::Task<nlohmann::ordered_json> fetchClasses(QString server, QString school,
                                                             std::optional<qint64> schoolyearId) = 0;
    virtual QCoro::Task<nlohmann::ordered_json> fetchSubjects(QString server, QString school) = 0;
    virtual QCoro::Task<nlohmann::ordered_json> fetchRooms(QString server, QString school) = 0;
};

}  // namespace sorvantik
