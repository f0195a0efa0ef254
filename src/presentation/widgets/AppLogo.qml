import QtQuick
import Stellacast

// The app logo in the current palette; it switches image when the palette changes.
Image {
    width: 88
    height: 88
    source: AppContainer.theme.logoSource
    sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
}
