import QtQuick

// The page passes through unchanged until this wrapper gets its own behaviour.
PassThrough {
}
