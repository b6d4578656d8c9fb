/*
 * Turns fixture JSON, already parsed or read from a file, into UntisSchool objects; both ways end
 * in the same checks and report failure as std::invalid_argument.
 */
#include "server/webuntis/stand_in/untis_fixture.h"

#include <QFile>

#include <stdexcept>

namespace sorvantik::server {

std::vector<UntisSchool> schoolsOfFixture(const nlohmann::ordered_json& fixture)
{
    // The object test has to come first, since value() throws a type error on other JSON.
    if (!fixture.is_object() || !fixture.value("schools", nlohmann::ordered_json()).is_array()) {
        throw std::invalid_argument("Fixture: \"schools\" fehlt");
    }
    std::vector<UntisSchool> schools;
    for (const auto& school : fixture["schools"]) {
        // The first bad school throws, so a caller gets the complete list or none of it.
        schools.push_back(UntisSchool::fromJson(school));
    }
    return schools;
}

std::vector<UntisSchool> schoolsOfFixtureFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::invalid_argument("Fixture nicht lesbar: " + path.toStdString());
    }
    const QByteArray text = file.readAll();
    const auto fixture = nlohmann::ordered_json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (fixture.is_discarded()) {
        throw std::invalid_argument("Fixture ist kein JSON: " + path.toStdString());
    }
    return schoolsOfFixture(fixture);
}

}  // namespace sorvantik::server
