# Files of this folder in the app library (see src/CMakeLists.txt).
list(APPEND VANTORA_QML_FILES
    app/Main.qml
)
list(APPEND VANTORA_SOURCES
    app/AppSettings.cpp
    app/Openers.cpp
    app/AppSettings.h
    app/Startup.cpp
    app/Startup.h
)
