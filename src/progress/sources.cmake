# Files of this folder in the app library (see src/CMakeLists.txt).
list(APPEND VANTORA_SOURCES
    progress/WatchProgress.cpp
    progress/WatchProgress.h
    progress/WatchProgressManager.cpp
    progress/WatchProgressManager.h
)
# The home screen's continue-watching rows.
list(APPEND VANTORA_QML_FILES
    progress/ContinueWatchingView.qml
    progress/ContinueCard.qml
)
list(APPEND VANTORA_SOURCES
    progress/ContinueWatchingSections.cpp
    progress/ContinueWatchingSections.h
)
