# Files of this folder in the app library (see src/CMakeLists.txt).
list(APPEND VANTORA_QML_FILES
    screens/player/VideoPlayerScreenView.qml
    screens/player/VideoPlayerContent.qml
    screens/player/ModernControls.qml
    screens/player/ModernSubtitleSelection.qml
    screens/player/SubtitleOption.qml
    screens/player/VolumeSlider.qml
    screens/player/SpeedMenu.qml
    screens/player/ImprovedEpgSection.qml
    screens/player/ModernEpgCard.qml
)
list(APPEND VANTORA_SOURCES
    screens/player/EpgListing.cpp
    screens/player/EpgListing.h
    screens/player/PlayerControls.cpp
    screens/player/PlayerControls.h
    screens/player/VideoPlayerScreen.cpp
    screens/player/VideoPlayerScreen.h
)
# The movie details panel.
list(APPEND VANTORA_QML_FILES
    screens/player/MovieDetailsSectionView.qml
    screens/player/MovieDetailsSectionCard.qml
    screens/player/MovieDetailsInfoChip.qml
    screens/player/MovieDetailsModernCastCard.qml
    screens/player/MovieDetailsDefaultAvatar.qml
)
list(APPEND VANTORA_SOURCES
    screens/player/MovieDetailsSection.cpp
    screens/player/MovieDetailsSection.h
)
