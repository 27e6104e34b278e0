# Files of this folder in the app library (see src/CMakeLists.txt).
list(APPEND VANTORA_SOURCES
    services/CatalogueDecoder.cpp
    services/CatalogueDecoder.h
    services/HttpClient.cpp
    services/HttpClient.h
    services/PortalClient.cpp
    services/PortalClient.h
    services/ResponseText.cpp
    services/ResponseText.h
)
