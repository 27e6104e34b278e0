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
