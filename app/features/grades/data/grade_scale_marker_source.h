#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace sorvantik {

class DataEncryptionService;
class SqlExecutor;

// Which grading system a new grade of a student carries: the class's exam system for an
// assessment grade, its participation system for a daily grade.
class GradeScaleMarkerSource
{
public:
    explicit GradeScaleMarkerSource(std::shared_ptr<DataEncryptionService> encryption);

    // Reads through the given executor (the running write's scope). Throws a StateError when the
    // student has no class row, DecryptFailure when a system id does not decrypt.
    QCoro::Task<QString> markerFor(const SqlExecutor& executor, QString studentId,
                                   std::optional<QString> assessmentId) const;

private:
    std::shared_ptr<DataEncryptionService> m_encryption;
};

}  // namespace sorvantik
