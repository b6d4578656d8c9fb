import QtQuick
import Sorvantik.Theme

// The signet and the product name, the letters in the text colour; read as one image.
BrandWordmarkItem {
    color: Theme.color.onSurface
    Accessible.role: Accessible.Graphic
    Accessible.name: label
}
