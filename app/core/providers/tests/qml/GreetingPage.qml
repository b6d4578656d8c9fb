import QtQuick
import Sorvantik.Providers
import SorvantikProvidersTest

ProviderScope {
    width: 240
    height: 40

    GreetingViewModel {
        id: greeting
    }

    Text {
        objectName: "greetingText"
        text: greeting.text
    }
}
