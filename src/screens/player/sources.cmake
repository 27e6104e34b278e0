# Files of this folder in the app library (see src/CMakeLists.txt).
list(APPEND VANTORA_SOURCES
    screens/player/PlaybackEngine.cpp
    screens/player/PlaybackEngine.h
)
