#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sorvantik {

// The standard English BIP-39 word list (2048 words, shipped as a resource) with phrase
// generation from entropy and the checksum check of a phrase.
class Bip39WordList
{
public:
    static constexpr int kWordCount = 2048;

    // The words in list order; throws StateError when the resource is missing or damaged.
    static const QStringList& words();

    // Entropy of 4 to 32 bytes, a multiple of 4 → words joined by single spaces (16 bytes: 12
    // words). The last word carries the leading bits of the entropy's SHA-256 as checksum.
    static QString phraseFromEntropy(const QByteArray& entropy);

    // Words separated by single spaces: every word in the list, a positive word count that is a
    // multiple of three (at most 24) and a matching checksum. No normalisation happens here.
    static bool isValidPhrase(const QString& phrase);
};

}  // namespace sorvantik
