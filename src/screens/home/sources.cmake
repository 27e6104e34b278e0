# Files of this folder in the app library (see src/CMakeLists.txt).
list(APPEND VANTORA_QML_FILES
    screens/home/CategorySelectionScreenView.qml
    screens/home/IsolatedFeaturedSlider.qml
    screens/home/FeaturedMovieCard.qml
    screens/home/QuickAccessCard.qml
)
list(APPEND VANTORA_SOURCES
    screens/home/CategorySelectionScreen.cpp
    screens/home/CategorySelectionScreen.h
)
