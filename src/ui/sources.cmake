# Files of this folder in the app library (see src/CMakeLists.txt).
list(APPEND VANTORA_QML_FILES
    ui/components/Theme.qml
    ui/components/Icon.qml
    ui/components/Toast.qml
)
list(APPEND VANTORA_SOURCES
    ui/AppControl.cpp
    ui/AppControl.h
    ui/Navigator.cpp
    ui/Navigator.h
    ui/Screen.h
)
list(APPEND VANTORA_SOURCES
    ui/DurationText.cpp
    ui/DurationText.h
    ui/ImageFailures.cpp
    ui/ImageFailures.h
    ui/ImageNetwork.cpp
    ui/ImageNetwork.h
    ui/Openers.h
)
list(APPEND VANTORA_QML_FILES
    ui/components/ProgressIndicatorBar.qml
    ui/components/FocusRing.qml
)
