#pragma once

#include <QString>

#include <optional>

namespace sorvantik {

// The four WebUntis values as the teacher typed them, ready to use: server, school and user name
// trimmed, the password exactly as typed (its blanks may belong to it).
struct UntisCredentialsInput
{
    QString server;
    QString school;
    QString username;
    QString password;

    // None when a value is empty: server, school or user name after trimming, the password as
    // typed (a password of blanks counts as filled).
    static std::optional<UntisCredentialsInput> fromTyped(const QString& server, const QString& school,
                                                          const QString& username, const QString& password);

    friend bool operator==(const UntisCredentialsInput&, const UntisCredentialsInput&) = default;
};

}  // namespace sorvantik
