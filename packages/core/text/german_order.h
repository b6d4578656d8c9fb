#pragma once

#include <QStringView>

namespace sorvantik {

// The order a German reader expects in a list of names: umlauts beside their base letter ("Öztürk"
// among the O), case only where nothing else differs, and digits by their value ("5a" before
// "10c"). Texts the collation finds equal fall back to code-unit order, so a sort is the same on
// every run. Keys and stored orders keep plain code-unit order.
int germanCompare(QStringView a, QStringView b);

inline bool germanLess(QStringView a, QStringView b)
{
    return germanCompare(a, b) < 0;
}

}  // namespace sorvantik
