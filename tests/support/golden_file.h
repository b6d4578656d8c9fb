#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace sorvantik::test {

// Compares `actual` with the reviewed file at `path`. With SORVANTIK_UPDATE_GOLDEN=1 the file is
// written anew first, for review.
inline void expectGoldenFile(const QString& path, const QByteArray& actual)
{
    if (qEnvironmentVariableIsSet("SORVANTIK_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
        out.write(actual);
    }
    QFile golden(path);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(QString::fromUtf8(actual), QString::fromUtf8(golden.readAll()));
}

}  // namespace sorvantik::test
