import QtQuick
import Sorvantik.Root

// Shows its page unchanged; its model locks the device when the app returns after the delay.
PassThrough {
    LockLifecycleGateModel { }
}
