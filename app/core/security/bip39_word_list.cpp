/*
 * Translates between random bytes and phrases of list words, packing 11 bits into each word and
 * checking them with a SHA-256 prefix. Both directions go through loaded(), which reads the
 * resource on first use and keeps the words together with a reverse index for the rest of the run.
 * Bits run from the most significant end throughout, so phraseFromEntropy and isValidPhrase mirror
 * each other.
 */
#include "app/core/security/bip39_word_list.h"

#include "packages/core/app_error.h"
#include "packages/crypto/secure_memory.h"
#include "packages/crypto/primitives/sha256.h"

#include <QFile>
#include <QHash>

#include <vector>

namespace sorvantik {

namespace {

constexpr int kBitsPerWord = 11;

struct Loaded
{
    QStringList words;
    QHash<QString, int> index;
};

// A throw leaves the static uninitialised, so the next call reads the resource again; concurrent
// first calls wait for one load.
const Loaded& loaded()
{
    static const Loaded list = [] {
        QFile file(QStringLiteral(":/sorvantik/bip39/english.txt"));
        if (!file.open(QIODevice::ReadOnly)) {
            throw StateError(QStringLiteral("Die Wortliste der Wiederherstellungswörter fehlt"));
        }
        Loaded result;
        result.words = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Any 11-bit value from 0 to 2047 must be a valid position, since phraseFromEntropy looks
        // words up without a check of its own.
        if (result.words.size() != Bip39WordList::kWordCount) {
            throw StateError(QStringLiteral("Die Wortliste der Wiederherstellungswörter ist beschädigt"));
        }
        for (int i = 0; i < result.words.size(); ++i) {
            result.index.insert(result.words[i], i);
        }
        return result;
    }();
    return list;
}

void appendBits(std::vector<bool>& bits, const QByteArray& bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i / 8]);
        bits.push_back(((byte >> (7 - i % 8)) & 1) != 0);
    }
}

}  // namespace

const QStringList& Bip39WordList::words()
{
    return loaded().words;
}

QString Bip39WordList::phraseFromEntropy(const QByteArray& entropy)
{
    const auto length = entropy.size();
    // Each 4 bytes give 32 bits plus 1 checksum bit, which is 33 bits or three words. 16 bytes
    // make 128 + 4 = 132 bits, so the loop below ends exactly on a word boundary.
    if (length < 4 || length > 32 || length % 4 != 0) {
        throw ArgumentError(QStringLiteral("Entropie muss 4 bis 32 Bytes in Vierer-Schritten haben"));
    }
    const int entropyBits = static_cast<int>(length) * 8;
    std::vector<bool> bits;
    appendBits(bits, entropy, entropyBits);
    appendBits(bits, sha256(entropy), entropyBits / 32);

    QStringList phrase;
    for (size_t start = 0; start < bits.size(); start += kBitsPerWord) {
        int index = 0;
        for (int i = 0; i < kBitsPerWord; ++i) {
            index = (index << 1) | (bits[start + i] ? 1 : 0);
        }
        phrase.append(words().at(index));
    }
    std::fill(bits.begin(), bits.end(), false);
    return phrase.join(QLatin1Char(' '));
}

bool Bip39WordList::isValidPhrase(const QString& phrase)
{
    // Empty parts are kept, so a doubled or trailing space yields an empty word, which the lookup
    // rejects.
    const QStringList given = phrase.split(QLatin1Char(' '));
    const auto count = given.size();
    if (phrase.isEmpty() || count % 3 != 0 || count > 24) {
        return false;
    }
    std::vector<bool> bits;
    for (const QString& word : given) {
        const auto found = loaded().index.constFind(word);
        if (found == loaded().index.constEnd()) {
            return false;
        }
        for (int i = kBitsPerWord - 1; i >= 0; --i) {
            bits.push_back(((*found >> i) & 1) != 0);
        }
    }
    // Twelve words give 132 bits: 132 / 33 = 4 checksum bits and 128 entropy bits, or 16 bytes.
    const size_t checksumBits = bits.size() / 33;
    const size_t entropyBits = bits.size() - checksumBits;
    QByteArray entropy(static_cast<qsizetype>(entropyBits / 8), '\0');
    for (size_t i = 0; i < entropyBits; ++i) {
        if (bits[i]) {
            entropy[static_cast<qsizetype>(i / 8)] =
                static_cast<char>(entropy[static_cast<qsizetype>(i / 8)] | (0x80 >> (i % 8)));
        }
    }
    std::vector<bool> expected;
    appendBits(expected, sha256(entropy), static_cast<int>(checksumBits));
    secureWipe(entropy);
    const bool valid = std::equal(expected.begin(), expected.end(), bits.begin() + static_cast<long>(entropyBits));
    std::fill(bits.begin(), bits.end(), false);
    return valid;
}

}  // namespace sorvantik
