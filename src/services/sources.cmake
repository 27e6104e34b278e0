# Files of this folder in the app library (see src/CMakeLists.txt).
list(APPEND VANTORA_SOURCES
    services/CatalogueDecoder.cpp
    services/CatalogueDecoder.h
    services/CatalogueLoader.cpp
    services/CatalogueLoader.h
    services/GuideAnswer.cpp
    services/GuideAnswer.h
    services/HttpClient.cpp
    services/HttpClient.h
    services/PortalClient.cpp
    services/PortalClient.h
    services/ResponseText.cpp
    services/ResponseText.h
)

# Movie metadata client and its records.
list(APPEND VANTORA_SOURCES
    services/MovieMetadata.cpp
    services/MovieMetadata.h
    services/MovieMetadataClient.cpp
    services/MovieMetadataClient.h
)
