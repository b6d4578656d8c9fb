import QtQuick
import Sorvantik.Theme

// The signet alone, in the brand blue; hidden from assistive technology.
BrandGlyphItem {
    Accessible.ignored: true
}
