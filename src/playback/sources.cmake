# Files of this folder in the app library (see src/CMakeLists.txt).
# The playback layer: libmpv, the video view, keeping the display awake, and the controls the player
# screens share.
list(APPEND VANTORA_QML_FILES
    playback/ControlButton.qml
    playback/VideoProgressBar.qml
    playback/PlaybackSpinner.qml
    playback/PlaybackErrorBox.qml
)
list(APPEND VANTORA_SOURCES
    playback/KeepScreenAwake.cpp
    playback/KeepScreenAwake.h
    playback/MpvLibrary.cpp
    playback/MpvLibrary.h
    playback/MpvPlayer.cpp
    playback/MpvPlayer.h
    playback/PlaybackEngine.cpp
    playback/PlaybackEngine.h
    playback/PlaybackSession.cpp
    playback/PlaybackSession.h
    playback/VideoView.cpp
    playback/VideoView.h
)
