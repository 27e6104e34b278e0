# Files of this folder in the app library (see src/CMakeLists.txt).
list(APPEND VANTORA_QML_FILES
    app/AppContent.qml
    app/Main.qml
)
list(APPEND VANTORA_SOURCES
    app/Openers.cpp
    app/QuitSignals.cpp
    app/QuitSignals.h
    app/Startup.cpp
    app/Startup.h
)
