#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <vector>

namespace sorvantik {

// Zeroes the key buffers (and secret texts) it was given when the scope ends, on every path.
class KeyWiper
{
public:
    KeyWiper() = default;
    KeyWiper(std::initializer_list<QByteArray*> keys)
        : m_keys(keys)
    {
    }
    KeyWiper(const KeyWiper&) = delete;
    KeyWiper& operator=(const KeyWiper&) = delete;
    ~KeyWiper() { wipeNow(); }

    void add(QByteArray& key) { m_keys.push_back(&key); }
    void add(QString& text) { m_texts.push_back(&text); }
    void wipeNow();

private:
    std::vector<QByteArray*> m_keys;
    std::vector<QString*> m_texts;
};

}  // namespace sorvantik
