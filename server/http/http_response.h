#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

namespace sorvantik::server {

// One answer: status, extra headers and body. JSON answers carry their content type.
struct HttpResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static HttpResponse json(int status, const nlohmann::ordered_json& body);
    // A body that is JSON text already.
    static HttpResponse jsonText(int status, QByteArray body);
    // {"detail": "<code>"}: every error answer has this shape.
    static HttpResponse error(int status, const QString& detail);
    static HttpResponse empty(int status = 204);

    HttpResponse& withHeader(const QByteArray& name, const QByteArray& value);
};

}  // namespace sorvantik::server
