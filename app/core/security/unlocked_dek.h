#pragma once

#include <QByteArray>
#include <QString>

namespace sorvantik {

// The data key handed out by an unlock. Move-only, so no stray copy outlives its owner; whoever
// holds it zeroes it when done (the destructor zeroes what is left as a last resort).
class UnlockedDek
{
public:
    explicit UnlockedDek(QByteArray bytes);
    UnlockedDek(UnlockedDek&& other) noexcept;
    UnlockedDek& operator=(UnlockedDek&& other) noexcept;
    UnlockedDek(const UnlockedDek&) = delete;
    UnlockedDek& operator=(const UnlockedDek&) = delete;
    ~UnlockedDek();

    // Throws StateError "Der Schlüssel ist schon genullt" once zeroed.
    QString base64() const;
    // Throws the same StateError once zeroed.
    const QByteArray& bytes() const;
    bool isZeroed() const noexcept { return m_zeroed; }
    void zero();

private:
    QByteArray m_bytes;
    bool m_zeroed = false;
};

}  // namespace sorvantik
